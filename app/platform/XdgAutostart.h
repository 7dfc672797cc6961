#pragma once

#include "app/platform/LoginItem.h"

#include <QString>

// The login item as an XDG autostart entry: "<id>.desktop" in the autostart folder of
// the user's configuration folder. Its name and command are this program's own values,
// and the command is quoted by the desktop-entry rules, so a path with spaces or
// special characters runs as itself and nothing else.
class XdgAutostart final : public LoginItem
{
public:
    XdgAutostart(QString id, QString name, QString program);
    // This program: its application name and the path of its executable.
    static XdgAutostart &forThisProgram();

    bool isEnabled() override;
    void setEnabled(bool enabled) override;

    QString filePath() const;
    // The Exec value for one program path, quoted by the desktop-entry rules; throws for
    // a path with a control character that no escape can carry.
    static QString execValue(const QString &program);
    // A string value with the desktop-entry escapes (\\, \n, \r, \t); throws likewise.
    static QString stringValue(const QString &value);

private:
    QString m_id;
    QString m_name;
    QString m_program;
};
