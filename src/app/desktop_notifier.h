// Desktop notifications: the end of a long run told where the user is, when the
// window is not in front.
#pragma once

#include <QString>

namespace kel {

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `summary` with `body` as a desktop notification. Never fails: where
    // there is no notification service nothing happens.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// The freedesktop notification service (org.freedesktop.Notifications) on the
// session bus. The call is sent without waiting for an answer, so a bus or a
// service that does not answer never holds up the window.
class DesktopNotifier : public Notifier {
public:
    void notify(const QString& summary, const QString& body) override;
};

// The service's names, shared with the tests.
inline constexpr const char* NotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* NotificationsPath = "/org/freedesktop/Notifications";

}  // namespace kel
