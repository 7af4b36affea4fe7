#include "dialog/qt_slovene.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vs {

namespace {

// Qt's Slovene catalogue is older than the move of the standard buttons'
// texts ("&Yes", "OK", "Cancel") to QPlatformTheme, and has them under the
// context they had before.
class SloveneQt final : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0)
            text = QTranslator::translate("QDialogButtonBox", source, disambiguation, n);
        return text;
    }
};

}  // namespace

void UseQtSlovene()
{
    static SloveneQt* installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return;
    auto* translator = new SloveneQt;  // lives as long as the application
    if (!translator->load(QLocale(QLocale::Slovenian, QLocale::Slovenia), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

}  // namespace vs
