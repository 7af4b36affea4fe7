/*
 * Serves canned HTTP answers on a loopback port and keeps a record of what was asked. One thread
 * accepts connections and gives each its own thread, which reads a request, logs it, picks a route
 * or a file from the served directory, and answers, until the connection ends. Routes, logs, open
 * descriptors and threads sit behind one mutex, shared with the test's own calls. Stopping writes
 * one byte to a pipe that the waits poll, then joins the accept thread before the connection
 * threads.
 */
#include "test_http_server.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace vs::test {

namespace {

constexpr int kIdleMs = 30000;  // a silent client is dropped after this

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // A route may carry any code, so one not listed here still gets a phrase in its status line.
    default: return "Status";
    }
}

}  // namespace

// What the accept thread, the connection threads and the test's calls share; the mutex guards all
// of it but the stop flag.
struct TestHttpServer::Shared {
    mutable std::mutex mutex;
    QHash<QString, Route> routes;
    QString directory;
    QStringList log;
    std::vector<ReceivedRequest> received;
    // Sockets being served: stop() shuts them down, while the thread that serves one closes it.
    std::set<int> openFds;
    // Finished threads stay here too, until stop() joins them.
    std::vector<std::thread> threads;
    // Atomic, since the loops read it without taking the mutex.
    std::atomic<bool> stopping{false};
};

Route Route::ok(const QByteArray& body, const QByteArray& contentType)
{
    Route r;
    r.body = body;
    r.headers.push_back({"Content-Type", contentType});
    return r;
}

Route Route::withStatus(int code, const QByteArray& body)
{
    Route r;
    r.status = code;
    r.body = body;
    return r;
}

Route Route::redirect(const QByteArray& location, int code)
{
    Route r;
    r.status = code;
    r.headers.push_back({"Location", location});
    return r;
}

TestHttpServer::TestHttpServer() : shared_(std::make_shared<Shared>()) {}

TestHttpServer::~TestHttpServer() { stop(); }

bool TestHttpServer::start()
{
    // A listening descriptor means the server already runs. The pipe comes first because the
    // accept loop polls it from its first round.
    if (listenFd_ >= 0 || pipe2(wakePipe_, O_CLOEXEC) != 0)
        return false;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one, so tests run side by side do not collide;
    // getsockname then tells which it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || listen(listenFd_, 64) != 0
        || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        stop();
        return false;
    }
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void TestHttpServer::stop()
{
    // Set before the wake-up, because serve() checks it between requests: one already in the
    // buffer is read without any poll.
    shared_->stopping = true;
    if (wakePipe_[1] >= 0)
        (void)!write(wakePipe_[1], "x", 1);  // never read: wakes every poll for good
    // Joined first, so that no connection or thread can be added after the list is taken below.
    if (acceptThread_.joinable())
        acceptThread_.join();
    // Taken out under the lock but joined outside it: a connection thread needs the mutex to sign
    // off, so joining while holding it would deadlock.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(shared_->mutex);
        // Ends a send that blocks on a client who does not read, which the pipe cannot wake.
        for (int fd : shared_->openFds)
            shutdown(fd, SHUT_RDWR);
        threads.swap(shared_->threads);
    }
    for (auto& t : threads)
        t.join();
    // Closed only now that no thread polls them any more. The -1 keeps a second call, such as the
    // destructor's after an explicit stop, from closing numbers that may since belong to something
    // else.
    for (int* fd : {&listenFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

QString TestHttpServer::url(const QString& path) const
{
    // The path is filled in last, so a percent sequence in it, such as %20, is not taken for a
    // place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void TestHttpServer::setRoute(const QString& path, const Route& route)
{
    std::lock_guard lock(shared_->mutex);
    shared_->routes.insert(path, route);
}

void TestHttpServer::serveDirectory(const QString& dir)
{
    std::lock_guard lock(shared_->mutex);
    shared_->directory = dir;
}

int TestHttpServer::requestCount(const QString& path) const
{
    std::lock_guard lock(shared_->mutex);
    // The log keeps each path with its query, so "/feed?page=2" does not count for "/feed".
    return int(shared_->log.count(path));
}

// Counts the status chosen for a request, which is recorded before anything is sent: a route that
// never answers or drops midway counts too.
int TestHttpServer::answeredCount(const QString& path, int status) const
{
    std::lock_guard lock(shared_->mutex);
    return int(std::count_if(shared_->received.begin(), shared_->received.end(),
                             [&](const ReceivedRequest& r) { return r.path == path && r.answered == status; }));
}

QStringList TestHttpServer::requests() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->log;
}

std::vector<ReceivedRequest> TestHttpServer::received() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->received;
}

void TestHttpServer::acceptLoop()
{
    while (!shared_->stopping) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // An interrupted poll leaves both revents at zero, so it falls through to the next round.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents || shared_->stopping)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        // Held over both steps, so stop() never finds a thread without its descriptor, and the new
        // thread cannot sign off before its descriptor is listed.
        std::lock_guard lock(shared_->mutex);
        shared_->openFds.insert(fd);
        shared_->threads.emplace_back([this, fd] { serve(fd); });
    }
}

namespace {

// One client connection: requests in, answers out, until either side leaves.
class Connection {
public:
    Connection(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

    // False when the client left, went silent, or the server stops.
    bool readRequest(ReceivedRequest& request, bool& keepAlive)
    {
        qsizetype end;
        // The buffer is searched before the socket is read, since the last read may have brought
        // this request along with the one before.
        while ((end = buffer_.indexOf("\r\n\r\n")) < 0) {
            if (!receiveMore())
                return false;
            // A TLS handshake (its record type 22) is no request: closed at
            // once, as a plain HTTP server does, so an https client fails fast.
            if (buffer_.startsWith('\x16'))
                return false;
        }
        const QByteArray head = buffer_.left(end);
        buffer_.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        // value() gives an empty array when a part is missing, so a malformed request line becomes
        // an empty path instead of a failed index.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request = {QString::fromLatin1(requestLine.value(1)), {}};
        keepAlive = true;
        qsizetype bodyLength = 0;
        for (const QByteArray& line : lines.mid(1)) {
            // Names are stored in lower case for lookups such as "if-none-match"; values keep
            // their case, which matters in an ETag.
            const QByteArray lower = line.trimmed().toLower();
            if (const qsizetype colon = line.indexOf(':'); colon > 0)
                request.headers.insert(lower.left(colon).trimmed(), line.mid(colon + 1).trimmed());
            if (lower.startsWith("connection:") && lower.contains("close"))
                keepAlive = false;
            // The name with its colon is 15 characters long. Text that is not a number gives 0,
            // and no body is awaited.
            if (lower.startsWith("content-length:"))
                bodyLength = lower.mid(15).trimmed().toLongLong();
        }
        while (buffer_.size() < bodyLength) {
            if (!receiveMore())
                return false;
        }
        // The body is not kept, but it has to leave the buffer: with a length of 5, "helloGET /"
        // must become "GET /", or the next request would start with "hello".
        buffer_.remove(0, bodyLength);
        return true;
    }

    bool send(const QByteArray& data)
    {
        for (qsizetype done = 0; done < data.size();) {
            // The kernel may take only part of the data, hence the loop. Without MSG_NOSIGNAL a
            // client that has left would raise SIGPIPE and could end the whole test process.
            const ssize_t n = ::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Sleeps, but wakes at once when the server stops; false then.
    bool pause(int ms)
    {
        pollfd p{wakeFd_, POLLIN, 0};
        // Zero means the full time passed. So 0 ms merely asks whether the server is stopping, and
        // -1 waits for the stop and can only give false.
        return poll(&p, 1, ms) == 0;
    }

private:
    bool receiveMore()
    {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // The limit applies to each wait for data, not to a whole request. A stop wins over data
        // that is ready.
        if (poll(fds, 2, kIdleMs) <= 0 || fds[1].revents)
            return false;
        char chunk[4096];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer_.append(chunk, n);
        return true;
    }

    int fd_;
    int wakeFd_;
    // Bytes received but not yet used, kept from one request to the next.
    QByteArray buffer_;
};

QByteArray head(const Route& r, qsizetype contentLength, bool keepAlive)
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers)
        h += name + ": " + value + "\r\n";
    if (!r.etag.isEmpty())
        h += "ETag: " + r.etag + "\r\n";
    if (!r.lastModified.isEmpty())
        h += "Last-Modified: " + r.lastModified + "\r\n";
    // A negative length leaves the header out, as for a 304 or a body without end.
    if (contentLength >= 0)
        h += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    // Carries the blank line that ends the head, so it must come last.
    h += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return h;
}

// Weak and strong forms of a tag compare equal: W/"v1" and "v1" both give "v1".
QByteArray weakless(const QByteArray& tag) { return tag.startsWith("W/") ? tag.mid(2) : tag; }

// If-None-Match decides when present; If-Modified-Since only without it.
bool notModified(const Route& r, const ReceivedRequest& request)
{
    if (request.headers.contains("if-none-match")) {
        if (r.etag.isEmpty())
            return false;
        for (const QByteArray& tag : request.headers.value("if-none-match").split(',')) {
            if (tag.trimmed() == "*" || weakless(tag.trimmed()) == weakless(r.etag))
                return true;
        }
        return false;
    }
    // Compared as text, not as dates: only the exact Last-Modified value sent back matches.
    // Without the check for empty, a request lacking the header would equal a route lacking the
    // date and get a 304.
    return !r.lastModified.isEmpty() && request.headers.value("if-modified-since") == r.lastModified;
}

// True when the connection can take another request.
bool answer(Connection& c, const Route& r, bool keepAlive)
{
    if (r.delayMs > 0 && !c.pause(r.delayMs))
        return false;
    switch (r.behaviour) {
    case Behaviour::Normal:
        return c.send(head(r, r.body.size(), keepAlive) + r.body) && keepAlive;
    case Behaviour::NeverAnswer:
        // Holds the connection open, silent, until the server stops, even if the client leaves
        // sooner.
        c.pause(-1);
        return false;
    case Behaviour::EndlessBody: {
        if (!c.send(head(r, -1, false)))
            return false;
        // No length was announced, so the client cannot tell an end. The loop runs until a send
        // fails or the server stops.
        const QByteArray chunk(64 * 1024, 'x');
        while (c.send(chunk) && c.pause(0)) {
        }
        return false;
    }
    case Behaviour::Drip:
        if (!c.send(head(r, r.body.size(), false)))
            return false;
        // The head promises the whole body, which then takes its size times dripMs: 10 bytes at 50
        // ms need half a second.
        for (char byte : r.body) {
            if (!c.pause(r.dripMs) || !c.send(QByteArray(1, byte)))
                return false;
        }
        return false;
    case Behaviour::DropMidway:
        // Promises the full length but sends half, rounded down: 4 bytes of 9. The client sees the
        // connection close too early.
        c.send(head(r, r.body.size(), false) + r.body.left(r.body.size() / 2));
        return false;
    }
    return false;
}

}  // namespace

void TestHttpServer::serve(int fd)
{
    Connection c(fd, wakePipe_[0]);
    ReceivedRequest request;
    bool keepAlive = true;
    while (!shared_->stopping && c.readRequest(request, keepAlive)) {
        const QString& path = request.path;
        Route route = Route::withStatus(404, "not found");
        // An index, not a pointer: other connections append to the same vector meanwhile and may
        // move its elements.
        size_t at = 0;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->log.append(path);
            at = shared_->received.size();
            shared_->received.push_back(request);
            // A route for the full path with its query wins over one for the bare path, and both
            // win over a file. A path with ".." anywhere in it is not looked up in the directory
            // and stays a 404.
            const QString bare = path.section('?', 0, 0);
            if (shared_->routes.contains(path))
                route = shared_->routes.value(path);
            else if (shared_->routes.contains(bare))
                route = shared_->routes.value(bare);
            else if (!shared_->directory.isEmpty() && !bare.contains(".."))
                if (QFile f(shared_->directory + bare); f.open(QIODevice::ReadOnly))
                    route = Route::ok(f.readAll());
        }
        // Only normal routes turn into a 304; the others keep their behaviour for conditional
        // requests too.
        const bool unchanged = route.behaviour == Behaviour::Normal && notModified(route, request);
        if (unchanged)
            route.status = 304;
        {
            // Recorded before the answer goes out, so a test that has received it already finds it
            // counted.
            std::lock_guard lock(shared_->mutex);
            shared_->received[at].answered = route.status;
        }
        if (unchanged) {
            if ((route.delayMs > 0 && !c.pause(route.delayMs)) || !c.send(head(route, -1, keepAlive)) || !keepAlive)
                break;
            continue;
        }
        if (!answer(c, route, keepAlive))
            break;
    }
    // Removed and closed under one lock, so stop() cannot shut down a number that was closed here
    // and given to another descriptor.
    std::lock_guard lock(shared_->mutex);
    shared_->openFds.erase(fd);
    close(fd);
}

}  // namespace vs::test
