#include "app/platform/XdgAutostart.h"

#include "core/client/Brand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

XdgAutostart::XdgAutostart(QString id, QString name, QString program)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_program(std::move(program))
{
}

XdgAutostart &XdgAutostart::forThisProgram()
{
    // The entry's Name is what session managers show the user: the product's name.
    static XdgAutostart item(QStringLiteral("fexlo"), Brand::name(), QCoreApplication::applicationFilePath());
    return item;
}

QString XdgAutostart::filePath() const
{
    // QStandardPaths honours XDG_CONFIG_HOME, else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + m_id + QStringLiteral(".desktop");
}

QString XdgAutostart::execValue(const QString &program)
{
    // Inside double quotes, the characters " ` $ \ are escaped with a backslash; a
    // literal % is written %%. The value as a whole then escapes each backslash again
    // (the desktop-entry string rule).
    QString quoted;
    for (const QChar ch : program) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (ch == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += ch;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return stringValue(quoted);
}

QString XdgAutostart::stringValue(const QString &value)
{
    // The desktop-entry string escapes; a line break written as itself would end the
    // value and start a line of its own. Other control characters have no escape.
    QString escaped;
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
                throw std::runtime_error(
                    QStringLiteral("the path holds a control character that a desktop entry can't carry: %1")
                        .arg(value)
                        .toStdString());
            escaped += ch;
        }
    }
    return escaped;
}

bool XdgAutostart::isEnabled()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && (line == QLatin1String("Hidden=true") || line == QLatin1String("X-GNOME-Autostart-enabled=false")))
            return false;
    }
    return true;
}

void XdgAutostart::setEnabled(bool enabled)
{
    const QString path = filePath();
    if (!enabled) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error(QStringLiteral("cannot remove %1").arg(path).toStdString());
        return;
    }
    // Built first: a path that can't be written safely leaves no file behind.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + stringValue(m_name)
        + QStringLiteral("\nExec=") + execValue(m_program) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw std::runtime_error(QStringLiteral("cannot create the folder of %1").arg(path).toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    file.write(entry.toUtf8());
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}
