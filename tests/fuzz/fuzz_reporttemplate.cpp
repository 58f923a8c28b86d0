// Report templates: whatever the reader accepts must be written and read back as the same template,
// and what is written twice must be the same bytes.
#include "FuzzSupport.h"
#include "Report.h"

using namespace dolvera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const ReportTemplate t = ReportTemplate::fromJson(fuzz::bytes(data, size), &error);
    if (!error.isEmpty()) {
        fuzz::check(t == ReportTemplate(), "a refused template is not empty", error);
        return 0;
    }
    fuzz::check(t.problem().isEmpty(), "an accepted template has a problem", t.problem());

    const QByteArray json = t.toJson();
    QString again;
    const ReportTemplate back = ReportTemplate::fromJson(json, &again);
    fuzz::check(again.isEmpty(), "a written template is refused", again + u'\n' + QString::fromUtf8(json));
    fuzz::check(back == t, "a template reads back different", QString::fromUtf8(json));
    fuzz::check(back.toJson() == json, "a template writes differently the second time",
                QString::fromUtf8(json));
    return 0;
}
