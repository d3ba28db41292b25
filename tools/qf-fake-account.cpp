// qf-fake-account: serves a small fake App Store Connect account on 127.0.0.1 until interrupted,
// for trying the sync by hand (see qf-sync). The key it prints the path of is made at start and
// belongs to this fake only. With --every-route the account has what every way through the
// dashboard needs, and a rate service of its own (QUILLFEN_RATES_URL for qf-sync).

#include "platform/Clock.h"
#include "support/FakeAccount.h"
#include "support/FakeAppStoreConnect.h"
#include "support/FakeLookupService.h"
#include "support/FakeRateService.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    // Blocked before the servers start their threads, so that every thread inherits the mask
    // and the signal waits for sigwait below instead of killing the process mid-answer.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QTextStream err(stderr);
    QTemporaryDir keyFolder;
    if (!keyFolder.isValid()) {
        err << "qf-fake-account: can't make a temporary folder\n";
        return 1;
    }

    const QStringList arguments = app.arguments().mid(1);
    const bool everyRoute = arguments.contains(QStringLiteral("--every-route"));
    if (arguments.size() > int(everyRoute)) {
        err << "usage: qf-fake-account [--every-route]\n";
        return 64;
    }

    qf::test::FakeAppStoreConnect server;
    qf::test::FakeLookupService lookup;
    qf::test::FakeAccount account(server, lookup, qf::currentTime());
    std::unique_ptr<qf::test::FakeRateService> rates;
    if (everyRoute) {
        rates = std::make_unique<qf::test::FakeRateService>();
        account.serveEveryRoute(*rates);
    }
    const qf::Credentials credentials = server.credentials();

    const QString keyPath = keyFolder.filePath(QStringLiteral("AuthKey_") + credentials.keyID + QStringLiteral(".p8"));
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::WriteOnly) || keyFile.write(credentials.p8.toUtf8()) < 0) {
        err << "qf-fake-account: can't write " << keyPath << "\n";
        return 1;
    }
    keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    keyFile.close();

    QTextStream out(stdout);
    out << "App Store Connect: " << server.baseAddress() << "\n"
        << "Lookup: " << lookup.baseAddress() << "\n";
    if (rates)
        out << "Rates: " << rates->baseAddress() << "\n";
    out << "Key file: " << keyPath << "\n"
        << "Key ID: " << credentials.keyID << "\n"
        << "Issuer ID: " << credentials.issuerID << "\n"
        << "Vendor number: " << credentials.vendorNumber << "\n"
        << "Reports for: " << account.reportDay() << "\n\n"
        << "QUILLFEN_ASC_URL=" << server.baseAddress() << " QUILLFEN_LOOKUP_URL=" << lookup.baseAddress()
        << (rates ? " QUILLFEN_RATES_URL=" + rates->baseAddress() : QString()) << " qf-sync --home DIR --key-file " << keyPath << " --key-id " << credentials.keyID << " --issuer-id "
        << credentials.issuerID << " --vendor " << credentials.vendorNumber << "\n\n"
        << "Serving until interrupted (Ctrl-C)." << Qt::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    // Both should stay 0: every App Store Connect request signed by the account's key, and no API
    // token sent to the lookup service or the segment files it serves.
    const QList<qf::test::RecordedRequest> ascRequests = server.requests();
    const QList<qf::test::RecordedRequest> lookupRequests = lookup.requests();
    const auto refused = std::count_if(ascRequests.cbegin(), ascRequests.cend(),
                                       [](const qf::test::RecordedRequest& request) { return !request.tokenAccepted; });
    const auto authorized = std::count_if(lookupRequests.cbegin(), lookupRequests.cend(), [](const qf::test::RecordedRequest& request) {
        return !request.header("Authorization").isEmpty();
    });
    out << "Stopped; served " << ascRequests.size() << " App Store Connect and " << lookupRequests.size()
        << " lookup requests.\n"
        << "Refused for a bad token: " << refused << "\n"
        << "Lookup requests with Authorization: " << authorized << Qt::endl;
    return 0;
}
