#pragma once

#include "sync/Notifier.h"

#include <QList>
#include <QString>

#include <memory>

namespace qf::test {

// Keeps what would have been shown, instead of talking to a desktop.
class RecordingNotifier : public Notifier
{
public:
    struct Post
    {
        QString identifier;
        QString title;
        QString body;
        friend bool operator==(const Post&, const Post&) = default;
    };

    void post(const QString& identifier, const QString& title, const QString& body) override
    {
        m_posts.append({identifier, title, body});
    }
    const QList<Post>& posts() const { return m_posts; }

private:
    QList<Post> m_posts;
};

// Installs a RecordingNotifier as the process's notifier for its own lifetime.
class NotificationRecorder
{
public:
    NotificationRecorder() { setNotifierForTesting(m_notifier); }
    ~NotificationRecorder() { setNotifierForTesting({}); }
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    const QList<RecordingNotifier::Post>& posts() const { return m_notifier->posts(); }

private:
    std::shared_ptr<RecordingNotifier> m_notifier = std::make_shared<RecordingNotifier>();
};

} // namespace qf::test
