// The whole provisioning request: BaglantiAyarlariniAl against a small HTTP server on 127.0.0.1 that
// answers with the fuzz input. The first byte shapes the answer (status, framing, size); the rest is
// the body. A request that fails, or a reply that is cut short or too large, must leave the
// provisional values as they were; any other must set them from the body.
#include "FuzzSupport.h"
#include "ProvisioningReply.h"
#include "TextCodec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>

using namespace dolvera;

namespace {

constexpr qsizetype kMaxBody = 1024 * 1024;  // the HTTP client refuses anything longer

// Accepts one connection at a time, reads the request head and answers with the response set last.
class ReplyServer {
  public:
    ReplyServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        fuzz::check(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                        ::listen(listener_, 8) == 0 &&
                        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0,
                    "cannot listen on 127.0.0.1");
        port_ = ntohs(addr.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    quint16 port() const { return port_; }
    void answerWith(QByteArray response) {
        const std::lock_guard lock(mutex_);
        response_ = std::move(response);
        request_.clear();
    }
    QByteArray lastRequest() {
        const std::lock_guard lock(mutex_);
        return request_;
    }

  private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // One thread per connection: a client that stopped reading (a reply too large) must not
            // hold up the next request; a send that cannot go on gives up after a second.
            const timeval limit{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            std::thread([this, client] { answer(client); }).detach();
        }
    }

    void answer(int client) {
        QByteArray head;
        char buf[4096];
        while (!head.contains("\r\n\r\n") && head.size() < 65536) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, n);
        }
        QByteArray response;
        {
            const std::lock_guard lock(mutex_);
            if (!head.isEmpty()) request_ = head;
            response = response_;
        }
        for (qsizetype sent = 0; sent < response.size();) {
            const ssize_t n =
                ::send(client, response.constData() + sent, size_t(response.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += n;
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::mutex mutex_;
    QByteArray response_;
    QByteArray request_;
};

enum class Framing { Length, Close, Chunked, Torn };

// Small pieces, so that the element is split across them; a megabyte in larger ones.
QByteArray chunked(const QByteArray& body) {
    const qsizetype step = body.size() > 4096 ? 65536 : 7;
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += step) {
        const QByteArray piece = body.mid(at, step);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::app();
    static ReplyServer server;
    if (size == 0) return 0;

    // Shape: bits 0-1 status, bits 2-3 framing, bits 4-7 size: 14 the body repeated to exactly the
    // limit, 15 to one byte over it, anything else as given (a megabyte takes a second here, so rarely).
    const uint8_t shape = data[0];
    static const int kStatus[] = {200, 200, 404, 500};
    const int status = kStatus[shape & 3];
    const auto framing = Framing((shape >> 2) & 3);
    QByteArray body = fuzz::bytes(data + 1, size - 1);
    const int sizing = shape >> 4;
    if (sizing >= 14 && !body.isEmpty()) {
        const qsizetype target = sizing == 14 ? kMaxBody : kMaxBody + 1;
        body = body.repeated(target / body.size() + 1).left(target);
    }

    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " Fuzz\r\nContent-Type: text/html\r\n";
    switch (framing) {
        case Framing::Length:
            response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
            break;
        case Framing::Close:
            response += "Connection: close\r\n\r\n" + body;
            break;
        case Framing::Chunked:
            response += "Transfer-Encoding: chunked\r\n\r\n" + chunked(body);
            break;
        case Framing::Torn:
            response += "Content-Length: " + QByteArray::number(body.size() + 10) + "\r\n\r\n" + body;
            break;
    }
    server.answerWith(response);

    ConnectionSetup setup(fuzz::scratch().path(), {}, QStringLiteral("127.0.0.1:%1").arg(server.port()),
                          5000);
    const bool ok = setup.BaglantiAyarlariniAl(QStringLiteral("Dolvera"));

    fuzz::check(
        server.lastRequest().startsWith("GET /vesmo_app.php?process=connect&code=Dolvera HTTP/1.1\r\n"),
        "unexpected request", QString::fromLatin1(server.lastRequest()));
    const bool shouldSucceed = status == 200 && framing != Framing::Torn && body.size() <= kMaxBody;
    fuzz::check(
        ok == shouldSucceed, ok ? "a bad reply counted as success" : "a good reply counted as failure",
        QStringLiteral("status %1, framing %2, %3 bytes").arg(status).arg(int(framing)).arg(body.size()));
    const QStringList expected =
        ok ? fuzz::expectedProvisional(decodeWindowsText(body)) : fuzz::provisionalList(ProvisionalValues());
    fuzz::check(fuzz::provisionalList(setup.provisional()) == expected, "provisional values differ",
                fuzz::provisionalList(setup.provisional()).join(u'|') + QStringLiteral(" instead of ") +
                    expected.join(u'|'));
    return 0;
}
