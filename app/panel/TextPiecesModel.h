#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QTimer>

#include <chrono>

// The pieces of a long text for a repeater of text items, handed over a piece at a time:
// the first at once, each further changed piece a frame later, so that no turn of the
// event loop lays out more than one piece; or all at once, for a text whose pieces are
// few and change only at its end (a streaming tail). Pieces that did not change keep
// their item. Role "piece".
class TextPiecesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds frame{16};

    explicit TextPiecesModel(QObject *parent = nullptr);

    // The pieces to show from now on.
    void show(const QStringList &pieces);
    // The same, every changed piece at once.
    void showNow(const QStringList &pieces);
    // What the rows hold now.
    QStringList shown() const { return m_rows; }
    // Every piece is handed over.
    bool settled() const { return !m_next.isActive(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Hands over the next changed piece; true when one was.
    bool handOver();

    QStringList m_target;
    QStringList m_rows;
    QTimer m_next;
};
