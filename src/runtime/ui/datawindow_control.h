#pragma once

#include "runtime/dw/datastore.h"

#include <QAbstractScrollArea>

// A DataWindow on the screen: shows the rows of its DataStore in the object's presentation
// style. The header band stays at the top, the detail band repeats once per row (only the rows
// in view are painted), the summary follows the last row and the footer stays at the bottom.
class DataWindowControl : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DataWindowControl(QWidget *parent = nullptr);
    ~DataWindowControl() override;

    dw::DataStore *data() const { return m_store; }
    // Loads a DataWindow object into the control (no rows, filter, sort or transaction).
    int setDataObject(const QString &name);

    // The control's own border: none, box or lowered.
    void setBorderStyle(dw::Border border);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();

    dw::DataStore *m_store;
};
