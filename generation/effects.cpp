#include "generation/effects.h"

#include <algorithm>
#include <cstddef>

#include "generation/layout.h"
#include "generation/render.h"
#include "records/fixed_string.h"

namespace vorka::generation {
namespace {

bool blank(const Row& row) {
  return records::clip(row).empty();
}
bool allBlank(const Rows& rows) {
  return std::all_of(rows.begin(), rows.end(), blank);
}

// Column `i` (1-based) of a row; a space beyond its end.
char columnOf(const Row& row, std::size_t i) {
  return i <= row.size() ? row[i - 1] : ' ';
}

void frame(EffectContext& run) {
  run.writer.writeSayGroup();
  run.writer.checkForContinuation();
  run.writer.writeScrollWait();
}

// rendered rows := display rows; display rows := blank.
void takeRendering(GenerationState& state) {
  for (std::size_t k = 0; k < 4; ++k) {
    state.renderedRows[k].swap(state.displayRows[k]);
    state.displayRows[k].clear();
  }
}

std::size_t widestRendered(const GenerationState& state) {
  std::size_t m = 0;
  for (const Row& row : state.renderedRows) m = std::max(m, records::clip(row).size());
  return m;
}

// row := its `width` characters from the second on, padded with spaces: the row moves one column
// left. The shift-in keeps W - 1 and appends the entering column; the alignment keeps W.
void shiftLeft(Row& row, std::size_t width) {
  if (!row.empty()) row.erase(0, 1);
  row.resize(width, ' ');
}

// One column of the rendering enters at column W while every row moves one column left.
void shiftIn(GenerationState& state, std::size_t i) {
  const std::size_t w = state.lineWidth;
  for (std::size_t k = 0; k < 4; ++k) {
    Row& row = state.displayRows[k];
    shiftLeft(row, w > 0 ? w - 1 : 0);
    row += columnOf(state.renderedRows[k], i);
  }
}

void noScroll(EffectContext& run) {
  while (run.writer.ok() && takeNextLine(run.state)) {
    renderLine(run.state, run.letters, run.messageChar);
    run.writer.writeSayGroup();
    run.writer.checkForContinuation();
    run.writer.writeRowWait();
    runExitScroll(run, run.message.FULLLINESCROLL);
  }
}

void continuous(EffectContext& run) {
  GenerationState& state = run.state;
  renderMessage(state, run.letters, run.messageChar);
  takeRendering(state);
  const std::size_t m = widestRendered(state);
  for (std::size_t i = 1; i <= m && run.writer.ok(); ++i) {
    shiftIn(state, i);
    frame(run);
  }
  runExitScroll(run, 2);
}

// The frame for a line that alignment could never bring to column 1 (all rendered rows blank,
// or a line width of 1, where the aligning move pushes every column out): the rendered line
// with its leading blank columns removed, cut to the line width, as an aligned line shows.
void restingFrame(EffectContext& run) {
  GenerationState& state = run.state;
  std::size_t first = std::string::npos;
  for (const Row& row : state.renderedRows) first = std::min(first, row.find_first_not_of(' '));
  for (std::size_t k = 0; k < 4; ++k) {
    const Row& rendered = state.renderedRows[k];
    state.displayRows[k] = first < rendered.size() ? rendered.substr(first, state.lineWidth) : Row();
  }
  frame(run);
}

void stopWhenFull(EffectContext& run) {
  GenerationState& state = run.state;
  while (run.writer.ok() && takeNextLine(state)) {
    renderLine(state, run.letters, run.messageChar);
    takeRendering(state);
    const std::size_t m = widestRendered(state);
    for (std::size_t i = 1; i <= m && run.writer.ok(); ++i) {
      shiftIn(state, i);
      frame(run);
    }
    const std::size_t w = state.lineWidth;
    if (m == 0 || w < 2) {
      restingFrame(run);
    } else {
      // Column m holds ink in some row and stands at column W after the shift-in, so at most
      // W - 1 moves bring ink to column 1.
      bool aligned = false;
      for (std::size_t moves = 0; !aligned && moves < w && run.writer.ok(); ++moves) {
        for (Row& row : state.displayRows) shiftLeft(row, w);
        frame(run);
        aligned = std::any_of(state.displayRows.begin(), state.displayRows.end(),
                              [](const Row& row) { return columnOf(row, 1) != ' '; });
      }
    }
    run.writer.writeRowWait();
    runExitScroll(run, run.message.FULLLINESCROLL);
  }
}

// Every row moves one row down; `top` enters as row 1 and row 4 drops out.
void moveDown(Rows& rows, const Row& top) {
  rows[3] = rows[2];
  rows[2] = rows[1];
  rows[1] = rows[0];
  rows[0] = top;
}

// Every row moves one row up; `bottom` enters as row 4 and row 1 drops out.
void moveUp(Rows& rows, const Row& bottom) {
  rows[0] = rows[1];
  rows[1] = rows[2];
  rows[2] = rows[3];
  rows[3] = bottom;
}

// Effects 4 and 5: each line enters row by row in four frames, from the top (the bottom rendered
// row first) or from the bottom (the top rendered row first).
void rowByRow(EffectContext& run, bool fromTop) {
  GenerationState& state = run.state;
  while (run.writer.ok() && takeNextLine(state)) {
    renderLine(state, run.letters, run.messageChar);
    takeRendering(state);
    for (std::size_t j = 1; j <= 4 && run.writer.ok(); ++j) {
      if (fromTop) {
        moveDown(state.displayRows, state.renderedRows[4 - j]);
      } else {
        moveUp(state.displayRows, state.renderedRows[j - 1]);
      }
      frame(run);
    }
    run.writer.writeRowWait();
    runExitScroll(run, run.message.FULLLINESCROLL);
  }
}

}  // namespace

void runEntryEffect(EffectContext& run, std::uint8_t code) {
  switch (code) {
    case 1:
      noScroll(run);
      break;
    case 2:
      continuous(run);
      break;
    case 3:
      stopWhenFull(run);
      break;
    case 4:
      rowByRow(run, /*fromTop=*/true);
      break;
    case 5:
      rowByRow(run, /*fromTop=*/false);
      break;
    default:
      break;
  }
}

void runExitScroll(EffectContext& run, std::uint8_t code) {
  if (code < 2 || code > 5) return;
  Rows& rows = run.state.displayRows;
  const std::size_t w = run.state.lineWidth;
  // Every move empties one column or row for good, so the loop ends within the rows' width.
  while (run.writer.ok() && !allBlank(rows)) {
    switch (code) {
      case 2:
        for (Row& row : rows) {
          if (!row.empty()) row.erase(0, 1);
        }
        break;
      case 3:
        for (Row& row : rows) {
          row.resize(w == 0 ? 0 : w - 1, ' ');
          row.insert(row.begin(), ' ');
        }
        break;
      case 4:
        moveDown(rows, Row());
        break;
      case 5:
        moveUp(rows, Row());
        break;
    }
    frame(run);
  }
}

}  // namespace vorka::generation
