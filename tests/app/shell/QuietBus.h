#pragma once

#include "tests/support/AsyncTest.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A session bus of the program's own that starts no service by itself: no keyring (and
// no keyring prompt on the test display) can come up behind the program's back.
class QuietBus
{
public:
    QuietBus()
    {
        const QString config = m_dir.path() + QStringLiteral("/session.conf");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
            file.close();
        }
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                        QStringLiteral("--print-address=1")});
        AsyncTest::waitUntil([this] { return m_daemon.canReadLine(); }, std::chrono::seconds(10));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~QuietBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
