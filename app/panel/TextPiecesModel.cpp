/*
 * Brings the rows in step with a wanted list of pieces by small edits, so that a view redoes only
 * what differs. Each call of handOver() removes one difference between m_rows and m_target and
 * announces it with the matching model signal. show() makes the first call itself and leaves the
 * rest to the timer, while showNow() loops until nothing differs.
 */
#include "app/panel/TextPiecesModel.h"

TextPiecesModel::TextPiecesModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_next.setInterval(frame);
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, [this] {
        // The timer stops on the tick that finds nothing left, so settled() turns true one frame
        // after the last piece.
        if (!handOver())
            m_next.stop();
    });
}

void TextPiecesModel::show(const QStringList &pieces)
{
    m_target = pieces;
    // The first changed piece at once (a short text is whole at once), the rest a
    // frame apart.
    if (handOver())
        m_next.start();
    else
        m_next.stop();
}

void TextPiecesModel::showNow(const QStringList &pieces)
{
    m_target = pieces;
    m_next.stop();
    while (handOver()) {
    }
}

bool TextPiecesModel::handOver()
{
    const qsizetype common = std::min(m_rows.size(), m_target.size());
    // The scan starts at row 0 on every call, so a target replaced halfway needs no bookkeeping.
    // Rows a, b, c with target a, x: the first call rewrites row 1, the second removes row 2, the
    // third returns false.
    for (qsizetype i = 0; i < common; ++i) {
        if (m_rows.at(i) != m_target.at(i)) {
            m_rows[i] = m_target.at(i);
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
            return true;
        }
    }
    if (m_rows.size() > m_target.size()) {
        // Pieces past the new end go all together: removing lays nothing out.
        beginRemoveRows({}, int(m_target.size()), int(m_rows.size() - 1));
        m_rows.resize(m_target.size());
        endRemoveRows();
        return true;
    }
    if (m_rows.size() < m_target.size()) {
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.append(m_target.at(row));
        endInsertRows();
        return true;
    }
    return false;
}

int TextPiecesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TextPiecesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> TextPiecesModel::roleNames() const
{
    return {{Qt::DisplayRole, "piece"}};
}
