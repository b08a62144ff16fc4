// Desktop notifications: the end of a long run told where the user is, when the
// window is not in front.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace kel {

struct Notice {
    QString Summary;
    QString Body;
    // A run that left pages missing or gave up: the notice stays until the user
    // dismisses it, rather than going by unseen.
    bool Lasting = false;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `notice` with the program's icon. `activated` runs when the user
    // picks the notice (its action, which brings the window forward). Never
    // fails: where there is no notification service nothing happens.
    virtual void notify(const Notice& notice, std::function<void()> activated) = 0;
};

// The freedesktop notification service (org.freedesktop.Notifications) on the
// session bus, with the program's icon as image data and a "default" action.
// The call is never waited for, so a bus or a service that does not answer
// never holds up the window.
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT

public:
    DesktopNotifier();
    void notify(const Notice& notice, std::function<void()> activated) override;

private slots:
    void onActionInvoked(uint id, const QString& action);

private:
    bool listening_ = false;
    uint shown_ = 0;  // the service's id of the notice shown last; 0 before its answer
    std::function<void()> activated_;
};

// The service's names, shared with the tests.
inline constexpr const char* NotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* NotificationsPath = "/org/freedesktop/Notifications";

}  // namespace kel
