/*
 * Checks that the settings store keeps texts exactly in an INI file that people and other programs
 * may also edit. Most tests put a file in place, read or write through SettingsStore, and then
 * compare the values or the raw bytes of the file. The rules they hold it to are that a write
 * touches one key's line in [Nastavitve] and leaves the rest alone, that a failed write returns
 * false and changes nothing, and that a default is given only for a missing key. The last test
 * runs two writer processes against one file.
 */
#include "settings/settings_store.h"

#include "settings_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <unistd.h>

namespace vs {
namespace {

using StoreTest = SettingsFixture;

TEST_F(StoreTest, DefaultPathFollowsXdgConfigHome)
{
    EXPECT_EQ(SettingsStore::DefaultPath(), iniPath());
    EXPECT_EQ(SettingsStore().path(), iniPath());
    // A variable that is set but empty counts as unset, as the XDG base directory standard has it,
    // so the path falls back to .config under the home folder.
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(SettingsStore::DefaultPath(), QDir::homePath() + "/.config/Zelmora.ini");
}

TEST_F(StoreTest, AwkwardTextsRoundTripExactly)
{
    // Each text has something an INI reader could take for syntax: spaces at the ends, quotes,
    // backslashes, line breaks, comment signs, a section header, or the @Variant prefix that
    // QSettings uses for its own encoding.
    const QString texts[] = {
        "10", "", " lead", "trail ", "  both  ", "\t", "2,5", "a, b ,c",
        "\"quoted\"", "\"", "say \"hi\"", "C:\\temp\\", "\\", "\\\"", "Črna kronika Šolstvo ž",
        "tab\tin", "line\nbreak\r\n", "=", "a=b", "[Nastavitve]", "; no comment", "#x",
        "@Variant(\\0\\0)", "http://www.korvana.si/feeds/00.xml",
    };
    for (const QString& text : texts) {
        // Writing and reading use separate store objects, so the text has to come back from the
        // file.
        ASSERT_TRUE(SettingsStore().write("Link", text)) << text.toStdString();
        EXPECT_EQ(SettingsStore().read("Link", "default"), text) << fileBytes().toStdString();
    }
}

TEST_F(StoreTest, DefaultOnlyWhenKeyIsMissing)
{
    SettingsStore store;
    EXPECT_EQ(store.read("Kanal", "0"), "0");  // no file
    EXPECT_FALSE(store.contains("Kanal"));
    // An empty value is still a value: from here on the key exists and its default no longer
    // applies.
    ASSERT_TRUE(store.write("Kanal", ""));
    EXPECT_EQ(store.read("Kanal", "0"), "");
    EXPECT_TRUE(store.contains("Kanal"));
    EXPECT_EQ(store.read("ZamenjajNovico", "20"), "20");
    EXPECT_FALSE(store.contains("ZamenjajNovico"));
}

TEST_F(StoreTest, ReadsHandWrittenFileAsText)
{
    // Kanal also stands in another section and in a comment, and neither 7 nor 5 may be read.
    // Unquoted values lose the spaces around them, while a quoted one is unescaped, so the last
    // line yields "3" with its quotes. The comma in 2,5 stays text and does not make a list.
    putFile("[Drugo]\r\nKanal=7\r\n"
            "[Nastavitve]\r\n"
            "; Kanal=5\r\n"
            "PoveziSstreznikom=2,5\r\n"
            "  Link =  http://x/a b  \r\n"
            "ZamenjajNovico=\r\n"
            "Kanal=\"\\\"3\\\"\"\r\n");
    SettingsStore store;
    EXPECT_EQ(store.read("PoveziSstreznikom", "10"), "2,5");
    EXPECT_EQ(store.read("Link", "-"), "http://x/a b");
    EXPECT_EQ(store.read("ZamenjajNovico", "20"), "");
    EXPECT_EQ(store.read("Kanal", "0"), "\"3\"");
}

TEST_F(StoreTest, WriteChangesOnlyItsOwnLine)
{
    putFile("; made by hand\n"
            "[Nastavitve]\n"
            "Kanal=4\n"
            "Link=http://old\n"
            "\n"
            "[Drugo]\n"
            "Link=keep me\n");
    SettingsStore store;
    // The value gets quotes in the file because its outer spaces would be trimmed on reading
    // without them. The Link under [Drugo] is a different key and must stay.
    ASSERT_TRUE(store.write("Link", " new "));
    // A new key goes after the last key of its section, before the blank line, so it does not slip
    // into [Drugo].
    ASSERT_TRUE(store.write("ZamenjajNovico", "20"));
    EXPECT_EQ(fileBytes(), "; made by hand\n"
                           "[Nastavitve]\n"
                           "Kanal=4\n"
                           "Link=\" new \"\n"
                           "ZamenjajNovico=20\n"
                           "\n"
                           "[Drugo]\n"
                           "Link=keep me\n");
}

TEST_F(StoreTest, OutputIsOrdinaryIni)
{
    SettingsStore store;
    ASSERT_TRUE(store.write("PoveziSstreznikom", "2,5"));
    ASSERT_TRUE(store.write("Link", "http://www.korvana.si/feeds/16.xml"));
    ASSERT_TRUE(store.write("Kanal", "Šport"));
    EXPECT_EQ(fileBytes(), "[Nastavitve]\n"
                           "PoveziSstreznikom=2,5\n"
                           "Link=http://www.korvana.si/feeds/16.xml\n"
                           "Kanal=Šport\n");
    // Another INI reader sees the same section and keys.
    QSettings other(iniPath(), QSettings::IniFormat);
    // PoveziSstreznikom is not compared here: QSettings takes an unquoted comma as a list
    // separator, so 2,5 would not come back as one string.
    EXPECT_EQ(other.status(), QSettings::NoError);
    EXPECT_EQ(other.value("Nastavitve/Link").toString(), "http://www.korvana.si/feeds/16.xml");
    EXPECT_EQ(other.value("Nastavitve/Kanal").toString(), "Šport");
}

TEST_F(StoreTest, GarbageFileGivesDefaultsAndStaysWritable)
{
    const QByteArray garbage("\xff\xfe\x00[Nast\x80\n=\n\x01\x02[\n", 17);
    putFile(garbage);
    SettingsStore store;
    EXPECT_EQ(store.read("Kanal", "0"), "0");
    // The garbage holds no usable [Nastavitve] section, so the store has to add one after the
    // existing bytes.
    ASSERT_TRUE(store.write("Kanal", "3"));
    EXPECT_EQ(store.read("Kanal", "0"), "3");
    EXPECT_TRUE(fileBytes().startsWith(garbage));  // nothing of the user's file dropped
}

TEST_F(StoreTest, FolderInPlaceOfFileReadsDefaultsAndRefusesWrites)
{
    // mkpath makes a folder at the very path of the settings file; the refused write must not
    // replace it.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    SettingsStore store;
    EXPECT_EQ(store.read("Link", "d"), "d");
    EXPECT_FALSE(store.write("Link", "x"));
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST_F(StoreTest, UnwritablePlacesLoseNothing)
{
    // A config home below a plain file cannot be created, even by root.
    SettingsStore below(home_.path() + "/plain/Zelmora.ini");
    QFile plain(home_.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The parent of the path is now a plain file, so no folder can be made there whatever the
    // permissions.
    EXPECT_FALSE(below.write("Kanal", "1"));
    EXPECT_EQ(below.read("Kanal", "0"), "0");

    // A lock that cannot be taken: the stored file stays byte for byte.
    putFile("[Nastavitve]\nKanal=4\n");
    // A folder occupies the name of the lock file. The write has to give up rather than go on
    // without the lock, which would risk another process's changes.
    ASSERT_TRUE(QDir().mkpath(iniPath() + ".lock"));
    EXPECT_FALSE(SettingsStore().write("Kanal", "5"));
    EXPECT_EQ(fileBytes(), "[Nastavitve]\nKanal=4\n");
}

TEST_F(StoreTest, ReadOnlyFileRefusesWrites)
{
    // Root bypasses the permission bits, so the refusal could not be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    putFile("[Nastavitve]\nKanal=4\n");
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner));
    // Renaming a new file over the old one needs write permission only on the folder, so the
    // file's own permission has to be respected separately.
    EXPECT_FALSE(SettingsStore().write("Kanal", "5"));
    EXPECT_EQ(SettingsStore().read("Kanal", "0"), "4");
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceLoseNoKey)
{
    // Each write rewrites a file that both processes share. Without a lock around reading and
    // writing, one process could put back an older copy and drop the other's key.
    putFile("[Drugo]\nx=1\n[Nastavitve]\nLink=http://keep\n");
    const int count = 200;
    QProcess a, b;
    a.start(VS_SETTINGS_WRITER, {iniPath(), "PoveziSstreznikom", QString::number(count)});
    b.start(VS_SETTINGS_WRITER, {iniPath(), "ZamenjajNovico", QString::number(count)});
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    SettingsStore store;
    // The writer counts from 0, so the last of 200 values ends in 199.
    EXPECT_EQ(store.read("PoveziSstreznikom", ""), "PoveziSstreznikom 199");
    EXPECT_EQ(store.read("ZamenjajNovico", ""), "ZamenjajNovico 199");
    EXPECT_EQ(store.read("Link", ""), "http://keep");
    EXPECT_TRUE(fileBytes().startsWith("[Drugo]\nx=1\n[Nastavitve]\n"));
    // Four lines from the start plus one for each new key; a key added twice would make it seven.
    EXPECT_EQ(fileBytes().count('\n'), 6);
    EXPECT_FALSE(QFileInfo::exists(iniPath() + ".lock"));
}

}  // namespace
}  // namespace vs
