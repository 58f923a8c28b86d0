#pragma once

#include <QString>

// The program version as the desk shows, stores and prints it: the build's version text as four
// decimal numbers without leading zeros joined by "."; a missing or odd part counts as 0, so a build
// that carries no version gives "0.0.0.0".
QString VersiyonMetni(const QString& yapiSurumu);
