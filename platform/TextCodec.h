#pragma once

#include <QByteArray>
#include <QString>

namespace dolvera {

// Text from files and services written on the dispatcher's Windows PC: UTF-8 (a BOM is dropped),
// and Windows-1254 (Turkish) when the bytes are not valid UTF-8.
QString decodeWindowsText(const QByteArray& bytes);

}  // namespace dolvera
