#pragma once

#include <QString>

class QDBusConnection;
class QObject;

// The two messages copies of the application send each other on the user's session bus:
// "quit" asks the copy working on a home folder to end (from a newer copy), "ready" tells that
// a copy's main window is up. Without a session bus nothing is sent or heard.
namespace qf::InstanceSignals {

inline constexpr char path[] = "/com/ostwick/quillfen";
inline constexpr char interface[] = "com.ostwick.quillfen.Instance";
inline constexpr char quit[] = "quit";
inline constexpr char ready[] = "ready";

// This process's id in decimal.
QString ownPid();

// The home folder as quit requests name it: canonical, so that two spellings of one folder match.
QString canonicalHome();

// "quit" with this process's id and canonical home folder; false when nothing could be sent.
bool sendQuit(const QDBusConnection& bus);
bool sendQuit();
// "ready" with this process's id.
bool sendReady(const QDBusConnection& bus);
bool sendReady();

// Connects `receiver`'s slot (normalised signature, as for QDBusConnection::connect) to the
// signal `member` from any sender; false without a bus.
bool listen(const QDBusConnection& bus, const char* member, QObject* receiver, const char* slot);

} // namespace qf::InstanceSignals
