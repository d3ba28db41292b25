#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace qf {

class ModelContainer;

// The listing check of one app: re-reads its versions, store-page texts and links, screenshot
// and preview counts and app infos, and saves them together. Blocking; run it on a worker
// thread. Takes the pipeline lock for the whole run. Every error is thrown as it came
// (NotConnectedError, KeyParseError, ASCError, TransportError, StoreError …); nothing of the
// app is saved then, but the settings caches written before the error stay written.
void refreshAppVersions(const std::shared_ptr<ModelContainer>& container, const QString& appleID);

// The quick sync: for every stored app its versions, the texts and links of the live version
// and the version in preparation, its app infos and the newest page of reviews, saved app by
// app. An app that fails otherwise is rolled back and gives one problem line, name + ": " +
// userMessage(error), in the order of the apps. Blocking; run it on a worker thread. Takes the
// pipeline lock for the whole run.
// Throws a missing or unreadable key, a failed read of the stored apps, an ASCError 401 and a
// TransportError or CancelledError; apps saved before such an error stay saved.
QStringList refreshAllVersions(const std::shared_ptr<ModelContainer>& container);

// The same runs for a coroutine on the main thread: they run on the global thread pool and
// resume the caller on its own thread with the result or the error.
QCoro::Task<> refreshAppVersionsAsync(std::shared_ptr<ModelContainer> container, QString appleID);
QCoro::Task<QStringList> refreshAllVersionsAsync(std::shared_ptr<ModelContainer> container);

} // namespace qf
