/*
 * Records where each text of the desktop lands by drawing the tree once more with two observers
 * set. The paint observer keeps a stack of the controls being painted, and the text observer reads
 * that stack to name the window and control of a text, then measures its ink on a separate
 * display. The observers are plain functions, so they reach their data through the global census
 * pointer, which is valid only while take runs.
 */
#include "app/ui/process/UItextCensus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICctrlBase.h"

namespace {

constexpr int kMargin = 64;  // room around the screen for ink drawn past its edges

struct Census {
  // The second value is the window's number, handed down to every control inside it.
  std::vector<std::pair<GRCrect, int>> stack;  // painted controls, the window first
  int windows = 0;
  std::string lines;
  GRCdisplay ink{GRCpoint(kGrcPanelWidth + 2 * kMargin, kGrcPanelHeight + 2 * kMargin)};
};
Census* census = nullptr;

std::string rect(const GRCrect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
         std::to_string(r.h);
}

void onPaint(WICctrlBase& child, const GRCpoint& origin, bool entering) {
  if (!entering) {
    if (!census->stack.empty()) census->stack.pop_back();
    return;
  }
  const GRCrect r(origin, child.size());
  // An empty stack means a top-level window. The line and the stack entry get the same number,
  // counted from 0, because the increment comes after both uses.
  if (census->stack.empty()) {
    census->lines += "paint " + std::to_string(census->windows) + " " + rect(r) + "\n";
    census->stack.emplace_back(r, census->windows++);
    return;
  }
  census->stack.emplace_back(r, census->stack.front().second);
}

// Draws the text alone, in one level on nothing, and measures what it inked.
void onText(GRCtext& text, const GRCpoint& anchor) {
  GRCdisplay& ink = census->ink;
  ink.clear(0);
  // The text belongs to the live desktop, so its colours are kept here and put back after the
  // measuring draw.
  GRCtext::ColourPair kept[GRCtext::kSlots];
  for (int slot = 0; slot < GRCtext::kSlots; ++slot) {
    kept[slot] = text.colours(slot);
    text.setColors(15, 0x1000000, slot);
  }
  // The draw below would otherwise report to this function again and never end.
  GRCtext::drawObserver = nullptr;
  text.draw(ink, anchor + GRCpoint(kMargin, kMargin));
  GRCtext::drawObserver = onText;
  for (int slot = 0; slot < GRCtext::kSlots; ++slot) text.setColorPair(kept[slot], slot);
  // Start values outside the display let the first inked pixel set all four edges; right stays -1
  // when there is none.
  int left = ink.width(), top = ink.height(), right = -1, bottom = -1;
  const uint32_t* p = ink.pixels();
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) {
      if (p[y * ink.width() + x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Taking the margin off returns to screen coordinates: ink at column 70 becomes 6, at column 60
  // it becomes -4.
  const GRCrect box =
      right < 0 ? GRCrect(0, 0, 0, 0)
                : GRCrect(left - kMargin, top - kMargin, right - left + 1, bottom - top + 1);
  const GRCrect screen(0, 0, kGrcPanelWidth, kGrcPanelHeight);
  const GRCrect control = census->stack.empty() ? screen : census->stack.back().first;
  const GRCrect window = census->stack.empty() ? screen : census->stack.front().first;
  const int windowNumber = census->stack.empty() ? -1 : census->stack.front().second;
  std::string shown = text.text();
  for (char& c : shown) {
    // Without the cast, bytes above 127 would be negative where char is signed and would turn into
    // '~' as well.
    if (static_cast<unsigned char>(c) < 32) c = '~';
  }
  census->lines += "window " + std::to_string(windowNumber) + " " + rect(window) + "\tcontrol " +
                   rect(control) + "\tink " + rect(box) + "\t" + shown + "\n";
}

}  // namespace

std::string UItextCensus::fileFromEnvironment() {
  const char* file = std::getenv("QN_UI_TEXT_CENSUS");
  return file != nullptr ? file : "";
}

UItextCensus::UItextCensus(std::string file) : file_(std::move(file)) {}

void UItextCensus::take(WICctrlBase& root) {
  Census c;
  if (!c.ink.hasPixels()) return;
  GRCdisplay screen(GRCpoint(kGrcPanelWidth, kGrcPanelHeight));
  if (!screen.hasPixels()) return;
  census = &c;
  GRCtext::drawObserver = onText;
  WICcontainer::paintObserver = onPaint;
  root.draw(screen, root.position());
  // The observers and the pointer are cleared before c goes out of scope, so later normal repaints
  // do not touch it.
  WICcontainer::paintObserver = nullptr;
  GRCtext::drawObserver = nullptr;
  census = nullptr;
  if (c.lines == last_) return;
  last_ = c.lines;
  const std::string fresh = file_ + ".new";
  {
    std::ofstream out(fresh, std::ios::trunc);
    out << c.lines;
    if (!out) return;
  }
  (void)std::rename(fresh.c_str(), file_.c_str());
}
