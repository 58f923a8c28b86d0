#pragma once

#include <QString>

namespace dolvera {

// One blocking HTTP GET. The window's events keep flowing meanwhile (user input excepted), and the
// request gives up after its own time-out so that a dead host cannot freeze the desk.
class HttpClient {
  public:
    struct Result {
        bool ok = false;
        QString body;   // decoded as UTF-8 (Windows-1254 when it is not valid UTF-8)
        QString error;  // why it failed
    };

    explicit HttpClient(int timeoutMs = 10000) : timeoutMs_(timeoutMs) {}
    Result get(const QString& url) const;

  private:
    int timeoutMs_;
};

}  // namespace dolvera
