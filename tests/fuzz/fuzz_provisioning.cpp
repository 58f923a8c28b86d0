// Provisioning reply bodies: the element between "<app" and "/>" and its eight attributes, on the
// text the HTTP client hands over (UTF-8, else Windows-1254).
#include "FuzzSupport.h"
#include "ProvisioningReply.h"
#include "TextCodec.h"

using namespace dolvera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = decodeWindowsText(fuzz::bytes(data, size));
    const QString element = EtiketIcerigi(reply, QStringLiteral("<app"), QStringLiteral("/>"));

    const qsizetype start = reply.indexOf(QLatin1String("<app"));
    if (!element.isEmpty()) {
        // The element follows the first "<app" and ends before the first "/>".
        fuzz::check(start >= 0 && QStringView(reply).sliced(start + 4).startsWith(element),
                    "element is not the text after the first <app", reply);
        fuzz::check(reply.indexOf(QLatin1String("/>")) == start + 4 + element.size(),
                    "element does not end at the first />", reply);
    }

    const QStringList values = fuzz::expectedProvisional(reply);
    fuzz::check(values.size() == 8, "eight provisional values expected");
    // A blank element leaves the values as they were.
    if (std::all_of(element.begin(), element.end(), fuzz::blankOrControl)) return 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString& value = values[i];
        const QString opener = fuzz::provisionalNames()[i] + QStringLiteral("='");
        if (value.isEmpty()) continue;
        // A value is what stands between the first name=' and the next quote, never a quote itself.
        fuzz::check(!value.contains(QLatin1Char('\'')), "value holds a quote", value);
        const qsizetype at = element.indexOf(opener);
        fuzz::check(
            at >= 0 && QStringView(element).sliced(at + opener.size()).startsWith(value + QLatin1Char('\'')),
            "value is not the first attribute of its name", element);
    }
    return 0;
}
