/* The toolkit table under a data view component, with what the component
   needs of it beyond the toolkit's own: keys first offered to the model
   (ignored or answered by it), cell hover reported by row and column, and
   a background painted by the model behind the rows. */
#ifndef ZEK_TOOLWINDOWS_DATATABLECOMPONENT_H
#define ZEK_TOOLWINDOWS_DATATABLECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek {

/* What the model answers beyond the toolkit's table model. */
class DataTableModelExtras {
 public:
  virtual ~DataTableModelExtras() = default;
  virtual bool ignoreAllKeyPresses() = 0;
  virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRow) = 0;
  virtual void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height) = 0;
  virtual void tableHeaderMouse(int columnId, int kind) = 0;
};

class DataTableComponent : public juce::TableListBox {
 public:
  DataTableComponent(juce::TableListBoxModel *model, DataTableModelExtras *extras);
  ~DataTableComponent() override;

  bool keyPressed(const juce::KeyPress &key) override;
  void paint(juce::Graphics &g) override;
  /* the row and column under a point of the table, -1 and 0 when none */
  void cellAt(juce::Point<int> p, int &row, int &columnId);

 private:
  /* hears the table and every child, cell components included */
  struct Hover : juce::MouseListener {
    DataTableComponent *t;
    void mouseEnter(const juce::MouseEvent &e) override { t->track(e, false); }
    void mouseMove(const juce::MouseEvent &e) override { t->track(e, false); }
    void mouseExit(const juce::MouseEvent &e) override;
  } hover_;
  void track(const juce::MouseEvent &e, bool leaving);

  DataTableModelExtras *extras_;
  int hoverRow_ = -1, hoverCol_ = 0;
  int headerCol_ = -1;
};

}  // namespace zek

#endif
