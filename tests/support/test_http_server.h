#pragma once

// A small HTTP/1.1 server for tests, on 127.0.0.1 at an ephemeral port.
//
//   vs::test::TestHttpServer server;
//   server.setRoute("/feed.xml", vs::test::Route::ok(bytes, "application/rss+xml"));
//   server.setRoute("/old", vs::test::Route::redirect("/feed.xml"));
//   server.setRoute("/hang", {.behaviour = vs::test::Behaviour::NeverAnswer});
//   ASSERT_TRUE(server.start());
//   fetch(server.url("/feed.xml"));
//   EXPECT_EQ(server.requestCount("/feed.xml"), 1);
//   EXPECT_EQ(server.received().back().headers.value("if-none-match"), "\"v1\"");
//   EXPECT_EQ(server.answeredCount("/feed.xml", 304), 1);
//
// Each connection runs in its own thread and keeps the connection alive between
// requests, so a client that reuses connections shows it in connectionCount().
// Routes may be changed while the server runs. stop() (also run by the
// destructor) wakes every waiting behaviour, closes all sockets and joins all
// threads; it returns within a fraction of a second.
// Unknown paths are served from serveDirectory() when set, else answered 404.
// It speaks plain HTTP only: an https client's handshake is closed at once.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vs::test {

enum class Behaviour {
    Normal,       // status, headers and body, Content-Length set
    NeverAnswer,  // read the request, then hold the connection without a byte
    EndlessBody,  // status and headers, then body bytes until the client leaves
    Drip,         // the body one byte per dripMs
    DropMidway,   // announce the whole body, send half of it, close
};

struct Route {
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // besides Content-Length
    QByteArray body;
    Behaviour behaviour = Behaviour::Normal;
    int dripMs = 100;
    int delayMs = 0;  // wait before answering (latency)
    // Sent as ETag / Last-Modified when set. A request whose If-None-Match
    // names etag, or (without If-None-Match) whose If-Modified-Since is
    // lastModified, is answered 304 without a body. The date is compared as
    // text: the client is expected to send back what it was given.
    QByteArray etag;
    QByteArray lastModified;

    static Route ok(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    static Route withStatus(int code, const QByteArray& body = {});
    static Route redirect(const QByteArray& location, int code = 302);
};

struct ReceivedRequest {
    QString path;                           // query included
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    int answered = 0;                       // the status sent back; 0 until then
};

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool start();  // false when no socket could be bound
    void stop();

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    QString url(const QString& path) const;

    // path is matched with its query string first, then without it.
    void setRoute(const QString& path, const Route& route);
    void serveDirectory(const QString& dir);

    int requestCount(const QString& path) const;  // path as requested, query included
    int answeredCount(const QString& path, int status) const;  // of those, answered with status
    QStringList requests() const;                 // every request path, in arrival order
    std::vector<ReceivedRequest> received() const;  // every request with its headers, in arrival order
    int connectionCount() const { return connections_.load(); }

private:
    struct Shared;
    void acceptLoop();
    void serve(int fd);

    std::shared_ptr<Shared> shared_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<int> connections_{0};
    std::thread acceptThread_;
};

}  // namespace vs::test
