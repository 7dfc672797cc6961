#include "app/services/SettingsValues.h"

#include "core/system/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/client/Brand.h"

#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The replacing save puts the new file in place by a rename; the rename itself is only
// durable once the folder holding it is synced.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::optional<qint64> integerOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::shared_ptr<QSettings> SettingsValues::openDomain(const QString &name)
{
    return std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, name);
}

QString SettingsValues::domainPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name
        + QStringLiteral(".ini");
}

namespace {

std::optional<SettingsValues::FileProblem> &noted()
{
    static std::optional<SettingsValues::FileProblem> problem;
    return problem;
}

// The settings of a run whose file is not ours to use: kept in a folder of this run's own.
std::shared_ptr<QSettings> scratchInstead()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fexlo-settings-XXXXXX"));
    return std::make_shared<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

// A name beside `path` that nothing has yet.
QString asideName(const QString &path)
{
    QString name = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = path + QStringLiteral(".unreadable-%1").arg(n);
    return name;
}

} // namespace

std::shared_ptr<QSettings> SettingsValues::openStandardDomain(std::optional<FileProblem> *problem)
{
    const auto note = [problem](FileProblem found) {
        if (problem)
            *problem = found;
        noted() = std::move(found);
    };
    if (problem)
        problem->reset();
    // Looked at before anything reads it: making the settings object reads the file.
    const QString path = domainPath(Brand::bundleID());
    if (QString refused = PrivateFiles::refusal(path, false, true); !refused.isEmpty()) {
        note(FileProblem{path, QString(), refused});
        return scratchInstead();
    }
    bool readable = true;
    bool text = true;
    const bool existed = QFileInfo::exists(path);
    if (existed) {
        QFile probe(path);
        readable = probe.open(QIODevice::ReadOnly);
        // The INI reader turns bytes that are not UTF-8 into U+FFFD, and the next write
        // would put that in their place for good: a user id among them would be another one.
        text = !readable || QByteArrayView(probe.readAll()).isValidUtf8();
    }
    auto settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
    // Sections are parsed when first read: a format error shows only after that.
    const QStringList keys = settings->allKeys();
    if (existed && (!readable || !text || settings->status() == QSettings::FormatError)) {
        const QString reason = text ? QStringLiteral("%1 can't be read").arg(path)
                                    : QStringLiteral("%1 holds bytes that are not UTF-8 text").arg(path);
        QList<std::pair<QString, QVariant>> values;
        for (const QString &key : keys)
            values.append({key, settings->value(key)});
        settings.reset();
        const QString aside = asideName(path);
        if (!QFile::rename(path, aside)) {
            note(FileProblem{path, QString(), reason, !text});
            return scratchInstead();
        }
        note(FileProblem{path, aside, reason, !text});
        settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
        makePrivate(*settings);
        for (const auto &[key, value] : values)
            settings->setValue(key, value);
        return settings;
    }
    makePrivate(*settings);
    return settings;
}

std::optional<SettingsValues::FileProblem> SettingsValues::fileProblem()
{
    return noted();
}

bool SettingsValues::makePrivate(const QSettings &settings)
{
    // The settings hold the user's id and the feedback outbox. They live in the user's
    // configuration folder, which is not ours to change once it exists; a folder made
    // here is made for the user alone. Later writes replace the file and keep its mode.
    const QString path = settings.fileName();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        PrivateFiles::makeFolder(folder);
    return PrivateFiles::makeFile(path);
}

std::optional<bool> SettingsValues::readBool(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> SettingsValues::readInteger(const QSettings &settings, const QString &key)
{
    return integerOf(settings.value(key));
}

std::optional<QString> SettingsValues::readString(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QString> SettingsValues::readText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (!QByteArrayView(bytes).isValidUtf8())
            return std::nullopt;
        return QString::fromUtf8(bytes);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> SettingsValues::readStringList(const QSettings &settings, const QString &key)
{
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString: // a one-element list reads back as its element
        return QStringList{value.toString()};
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant &element : value.toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            list.append(element.toString());
        }
        return list;
    }
    default:
        if (!value.isValid()) // how the file keeps an empty list
            return QStringList();
        return std::nullopt;
    }
}

std::optional<QList<qint64>> SettingsValues::readIntegerList(const QSettings &settings, const QString &key)
{
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant value = settings.value(key);
    QVariantList elements;
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        elements = value.toList();
        break;
    case QMetaType::QStringList:
        for (const QString &text : value.toStringList())
            elements.append(text);
        break;
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
        elements.append(value);
        break;
    default:
        if (!value.isValid())
            return QList<qint64>();
        return std::nullopt;
    }
    QList<qint64> numbers;
    for (const QVariant &element : std::as_const(elements)) {
        const auto number = integerOf(element);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

std::optional<QDateTime> SettingsValues::readDate(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    QDateTime date;
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime();
    else if (value.typeId() == QMetaType::QString)
        date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

void SettingsValues::writeDate(QSettings &settings, const QString &key, const QDateTime &value)
{
    settings.setValue(key, value.toUTC().toString(Qt::ISODateWithMs));
}

void SettingsValues::writeIntegerList(QSettings &settings, const QString &key, const QList<qint64> &values)
{
    QVariantList list;
    for (qint64 number : values)
        list.append(number);
    settings.setValue(key, list);
}

bool SettingsValues::writePending(QSettings &settings)
{
    // Qt saves through a temporary file that it syncs before renaming it over the old one.
    settings.sync();
    // status() keeps the first error of the object's whole life, so it can't tell of this
    // write. A new object on the same file shares the changes not yet written (Qt keeps one
    // copy of a file's settings per process) and starts without an error: its own write
    // says whether they are in the file now. A file that read badly (FormatError) is
    // rewritten whole by the write, so only a refused write counts.
    QSettings now(settings.fileName(), settings.format());
    now.sync();
    return now.status() != QSettings::AccessError;
}

bool SettingsValues::syncToDisk(QSettings &settings)
{
    if (!writePending(settings))
        return false;
    return syncFolder(QFileInfo(settings.fileName()).absolutePath());
}
