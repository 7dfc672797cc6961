#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// Keeps a rendered picture for a person to look at: <name>.png in $FEXLO_RENDER_DIR when
// that is set. True when no folder was asked for or the file was written.
inline bool keepRender(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("FEXLO_RENDER_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
