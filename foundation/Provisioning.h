#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>

namespace dolvera {

// The maker's provisioning endpoint. Tests and support point it elsewhere with the environment
// variable DOLVERA_PROVISIONING_HOST (host or host:port).
inline constexpr const char* kDefaultProvisioningHost = "localhost";

// Connection values handed out by the provisioning service.
struct ProvisionalValues {
    QString code, dbtype, user, pass, db, cat;
    QString port = QStringLiteral("0");
    QString host;
};

// The code to ask for, from the command-line arguments (without the program name).
QString provisioningCode(const QStringList& args);

// Text between the first start marker and the first end marker after it; empty when absent.
QString EtiketIcerigi(const QString& reply, const QString& startMarker, const QString& endMarker);
// Value of name='value' in the element text; empty when absent.
QString OznitelikDegeri(const QString& name, const QString& element);

// Asks the provisioning service and merges its answer with "tamsel.INI" before every connect.
class ConnectionSetup {
  public:
    ConnectionSetup(QString programDir, QStringList args, QString provisioningHost = QString(),
                    int timeoutMs = 10000);

    // Fills the provisional values from the service; false when the request failed.
    bool BaglantiAyarlariniAl(const QString& code);
    // The before-connect step: code, service, "tamsel.INI", the six values, and whether Database is
    // the service's (settings.databaseFromService). Never throws.
    void mySQLdbBeforeConnect(ConnectionSettings& settings);

    const ProvisionalValues& provisional() const { return provisional_; }
    QString provisioningHost() const { return host_; }

  private:
    QString programDir_;
    QStringList args_;
    QString host_;
    int timeoutMs_;
    ProvisionalValues provisional_;
};

}  // namespace dolvera
