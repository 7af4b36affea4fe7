#pragma once

#include "test_http_server.h"

#include "feed/fetch/download.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs::test {

// Downloads from the loopback server into a fresh folder of their own.
class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(server_.start());
    }

    QStringList leftInDir() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::System); }

    // Short limits keep the failure cases to a second or two.
    DownloadLimits limits_{.connectTimeoutMs = 1000, .totalTimeoutMs = 1500, .stallBytesPerSecond = 100,
                           .stallSeconds = 1, .maxBytes = 256 * 1024, .maxRedirects = 5};
    QTemporaryDir dir_;
    TestHttpServer server_;
};

}  // namespace vs::test
