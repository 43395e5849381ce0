/*
 * Fills a combo box from the stock catalogue and wires up its editing. The completer matches any
 * part of a name regardless of case. A typed name equal to an item selects it, and when editing
 * finishes, an unknown name is replaced by the current item's text. StockOfName trims the name and
 * looks it up in the catalogue.
 */
#include "StockBox.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

#include "StockCatalogue.h"

namespace zimbrel {

using namespace labels;

namespace {

// Far more than the collection holds (about 1,500); the list stays whole.
constexpr std::size_t MaxStock = 100000;

// The tooltip puts brand, part and description on a first line when any of them is present, then
// the label size, columns by rows, and the page.
QString StockTip(const TStockEntry& e) {
  const TLabelLayout& l = e.Layout;
  QString tip = QStringLiteral("%1 x %2 mm, %3 x %4 on %5")
                    .arg(QString::fromStdString(FormatMm(l.LabelWidth)),
                         QString::fromStdString(FormatMm(l.LabelHeight)))
                    .arg(l.Columns)
                    .arg(l.Rows)
                    .arg(QString::fromStdString(l.PageName()));
  QString what = QString::fromStdString(e.Brand + " " + e.Part).trimmed();
  if (!e.Description.empty()) what += QStringLiteral(" ") + QString::fromStdString(e.Description);
  return what.trimmed().isEmpty() ? tip : what.trimmed() + QStringLiteral("\n") + tip;
}

}  // namespace

void FillStockBox(QComboBox* box, const QStringList& extra) {
  box->clear();
  // An empty query with a limit far above the collection's size lists every entry.
  for (const TStockEntry& e : SearchStock("", MaxStock)) {
    box->addItem(QString::fromStdString(e.Name));
    // count() - 1 is the item just added, so each entry gets its own tip.
    box->setItemData(box->count() - 1, StockTip(e), Qt::ToolTipRole);
  }
  box->addItems(extra);
  box->setEditable(true);
  // Typed text never becomes a new item; the list holds only stock and the extras.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(20);
  box->completer()->setFilterMode(Qt::MatchContains);
  box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  box->completer()->setCompletionMode(QCompleter::PopupCompletion);
  box->setToolTip(QStringLiteral("Type a part of the name to search: a brand, a part number"));
  QObject::connect(box, &QComboBox::editTextChanged, box, [box](const QString& text) {
    // MatchFixedString compares the whole trimmed text without regard to case, so a name typed in
    // full, in any case, selects its item; a partial name changes nothing.
    const int found = box->findText(text.trimmed(), Qt::MatchFixedString);
    if (found >= 0 && found != box->currentIndex()) box->setCurrentIndex(found);
  });
  // A name that is no stock goes back to the one chosen.
  QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [box] {
    // Runs when editing finishes, so partial text typed for searching is left alone until then.
    if (box->findText(box->currentText().trimmed(), Qt::MatchFixedString) < 0)
      box->setEditText(box->itemText(box->currentIndex()));
  });
}

std::optional<TLabelLayout> StockOfName(const QString& name) {
  return FindStock(name.trimmed().toStdString());
}

}  // namespace zimbrel
