#pragma once

#include "core/FexloCoreExport.h"

#include <QNetworkAccessManager>

class HttpConnectionPool;

// A network session whose http and https requests travel over the client's own HTTP/1.1
// transport (HttpReply) on the session's thread, every other scheme and a redirect policy
// that asks the caller through Qt's. Qt 6.4's transport reads an answer's head a byte
// per system call in its own thread, and goes back to that thread's event loop only
// when the socket is empty: a server that sends an endless head as fast as the socket
// takes it keeps that thread busy for as long as it sends, and abort() never arrives
// (docs/architecture.md has the measurements). Kept connections are reused per origin
// (HttpConnectionPool); there is no cache, no cookie jar, no HTTP/2 and no compression.
class FEXLOCORE_EXPORT HttpSession : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit HttpSession(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    HttpConnectionPool *m_pool;
};
