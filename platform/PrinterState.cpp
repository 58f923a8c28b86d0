// The queue's state from CUPS over IPP, and what it means for the dispatcher.
#include "PrinterState.h"

#include <cups/cups.h>

#include <memory>

namespace dolvera {
namespace {

constexpr int kAnswerMs = 5000;

QString utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// A reason keyword without its severity suffix, and the suffix ("" when it has none).
std::pair<QString, QString> splitReason(const QString& reason) {
    for (const char* suffix : {"-error", "-warning", "-report"})
        if (reason.endsWith(QLatin1StringView(suffix)))
            return {reason.chopped(int(qstrlen(suffix))), QString::fromLatin1(suffix + 1)};
    return {reason, QString()};
}

// Reasons that keep a job from coming out whatever severity the printer reports them with, and what
// they mean. ("paused" is a stopped queue, told with the words its operator gave.)
struct KnownReason {
    const char* keyword;
    const char* sentence;  // %1: the queue
};
constexpr KnownReason kKnownReasons[] = {
    {"media-empty", "\"%1\" yazıcısının kâğıdı bitmiş"},
    {"media-needed", "\"%1\" yazıcısının kâğıdı bitmiş"},
    {"media-jam", "\"%1\" yazıcısında kâğıt sıkışmış"},
    {"cover-open", "\"%1\" yazıcısının kapağı açık"},
    {"door-open", "\"%1\" yazıcısının kapağı açık"},
    {"interlock-open", "\"%1\" yazıcısının kapağı açık"},
    {"input-tray-missing", "\"%1\" yazıcısının kâğıt yuvası takılı değil"},
    {"output-area-full", "\"%1\" yazıcısının çıkış bölmesi dolu"},
    {"marker-supply-empty", "\"%1\" yazıcısının şeridi ya da mürekkebi bitmiş"},
    {"toner-empty", "\"%1\" yazıcısının şeridi ya da mürekkebi bitmiş"},
    {"offline", "\"%1\" yazıcısına ulaşılamıyor (kapalı ya da bağlantısı kopmuş)"},
    {"shutdown", "\"%1\" yazıcısı kapalı"},
    {"moving-to-paused", "\"%1\" yazıcısı durdurulmuş"},
    {"spool-area-full", "\"%1\" yazıcısının kuyruğu dolu"},
};

// The print system's own words after a Turkish sentence, when it said something.
QString withMessage(const QString& sentence, const QString& message) {
    const QString m = message.trimmed();
    return m.isEmpty() ? sentence + u'.' : QStringLiteral("%1: %2").arg(sentence, m);
}

}  // namespace

PrinterState printerState(const QString& queue) {
    PrinterState state;
    // A connection of its own with a time limit: a scheduler that takes the request and never answers
    // must not freeze the desk between a tap and its ticket.
    const std::unique_ptr<http_t, decltype(&httpClose)> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kAnswerMs, nullptr),
        &httpClose);
    if (!http) {
        state.error = utf8(cupsLastErrorString());
        return state;
    }
    httpSetTimeout(http.get(), kAnswerMs / 1000.0, nullptr, nullptr);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                          "printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kWanted)), nullptr, kWanted);
    // cupsDoRequest takes the request; the response is ours.
    const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(cupsDoRequest(http.get(), request, "/"),
                                                                &ippDelete);
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        state.answer = PrinterState::Answer::NoSuchQueue;
        return state;
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        state.error = utf8(cupsLastErrorString());
        return state;
    }
    state.answer = PrinterState::Answer::Known;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i) {
            const QString reason = utf8(ippGetString(a, i, nullptr));
            if (!reason.isEmpty() && reason != u"none") state.reasons.append(reason);
        }
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
        state.message = utf8(ippGetString(a, 0, nullptr));
    return state;
}

QString printerProblem(const QString& queue, const PrinterState& state) {
    switch (state.answer) {
        case PrinterState::Answer::NoSuchQueue:
            return QStringLiteral("\"%1\" yazıcısı bulunamadı.").arg(queue);
        case PrinterState::Answer::NoAnswer:
            return withMessage(
                QStringLiteral("\"%1\" yazıcısının durumu yazdırma hizmetinden öğrenilemedi").arg(queue),
                state.error);
        case PrinterState::Answer::Known:
            break;
    }
    // The most telling reason first: "paper out" says more than "stopped", which a printer out of
    // paper usually is too.
    for (const QString& reason : state.reasons) {
        const QString keyword = splitReason(reason).first;
        for (const KnownReason& known : kKnownReasons)
            if (keyword == QLatin1StringView(known.keyword))
                return QString::fromUtf8(known.sentence).arg(queue) + u'.';
    }
    if (state.stopped)
        return withMessage(QStringLiteral("\"%1\" yazıcısı durdurulmuş").arg(queue), state.message);
    if (!state.accepting)
        return withMessage(QStringLiteral("\"%1\" yazıcısı yeni iş kabul etmiyor").arg(queue), state.message);
    for (const QString& reason : state.reasons)
        if (splitReason(reason).second == u"error")
            return QStringLiteral("\"%1\" yazıcısı bir hata bildiriyor: %2.").arg(queue, reason);
    return QString();
}

}  // namespace dolvera
