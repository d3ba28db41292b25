#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace qf {

// An answer of App Store Connect with an unwanted HTTP status.
class ASCError : public std::runtime_error
{
public:
    ASCError(qint64 code, QString path, QString message = {});
    qint64 code;
    QString path;    // as passed to the client, query included
    QString message; // Apple's answer body for report requests, else empty
};

class NotConnectedError : public std::runtime_error
{
public:
    NotConnectedError();
};

// The sentence to show the user for any error.
QString userMessage(const std::exception& error);

} // namespace qf
