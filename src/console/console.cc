#include "console/console.h"

#include <array>
#include <exception>
#include <string>

#include "console/cp437.h"
#include "console/pipe_code.h"
#include "console/terminal_renderer.h"
#include "console/transcript.h"
#include "platform/host.h"

namespace console {
namespace {

Screen the_screen;

struct TerminalState {
  bool on_terminal = false;
  RenderOptions options;
  Frame drawn{};           // what the terminal shows
  bool drawn_any = false;  // a first frame has gone out
  bool bell_pending = false;
  std::uint64_t last_draw_millis = 0;
  bool stopped = false;
  bool break_taken = false;
  int breaks_held = 0;
  void (*break_handler)() = nullptr;
  std::string out;  // reused for every draw
  // The console keeps cells itself (Windows): drawn as cells, not sequences.
  bool cells = false;
  std::array<platform::ConsoleCell, kColumns * kRows> cell_out;
};

TerminalState state;

void DrawCells() {
  std::size_t i = 0;
  for (const Row& row : the_screen.rows) {
    for (const Cell& cell : row) {
      state.cell_out[i].glyph = Cp437Glyph(cell.character);
      state.cell_out[i].attribute = cell.attribute;
      ++i;
    }
  }
  platform::Term().ShowCells(state.cell_out.data(), kColumns, kRows, the_screen.cursor_column,
                             the_screen.cursor_row, state.options.colour);
  if (state.bell_pending) platform::Proc().WriteStdout("\a");
  state.drawn_any = true;
  state.bell_pending = false;
  the_screen.changed = false;
}

void Draw() {
  if (state.cells) {
    DrawCells();
    return;
  }
  state.out.clear();
  RenderFrame(state.drawn_any ? &state.drawn : nullptr, the_screen.rows, state.options, &state.out);
  if (state.bell_pending) state.out.push_back('\a');
  state.drawn = the_screen.rows;
  state.drawn_any = true;
  state.bell_pending = false;
  the_screen.changed = false;
  if (!state.out.empty()) platform::Proc().WriteStdout(state.out);
}

void TakeBreak() {
  state.break_taken = true;
  // A request to terminate (SIGTERM, SIGHUP) is no keyboard break: the run
  // ends the same way, without the "^C".
  if (!platform::Proc().TerminationRequested()) {
    // The terminal itself echoed "^C" where its cursor stood, so what it
    // shows is no longer known: the next draw starts afresh.
    state.drawn_any = false;
    PutChar('^');
    PutChar('C');
    PutChar('\r');
    PutChar('\n');
  }
  if (state.break_handler != nullptr) state.break_handler();
}

}  // namespace

OutputChoice ChooseOutput() {
  OutputChoice choice;
  // A dumb terminal cannot address its cursor: it gets the transcript.
  const auto term = platform::Env().Get("TERM");
  choice.on_terminal =
      platform::Proc().StdoutIsTerminal() && !(term.has_value() && *term == "dumb");
  // Any non-empty NO_COLOR asks for no colour.
  const auto no_color = platform::Env().Get("NO_COLOR");
  choice.colour = !(no_color.has_value() && !no_color->empty());
  return choice;
}

void StartConsole() {
  ResetScreen(the_screen);
  const OutputChoice choice = ChooseOutput();
  state.on_terminal = choice.on_terminal;
  state.options.colour = choice.colour;
  state.cells = state.on_terminal && platform::Term().HasCellConsole();
  state.drawn_any = false;
  state.bell_pending = false;
  // The pacing starts now, so even the first frame waits its 30 ms: a run
  // that is over by then draws once, at the end, and the terminal (which
  // competes with us for the processor while it draws) is not woken before.
  state.last_draw_millis = state.on_terminal ? platform::Time().MonotonicMillis() : 0;
  state.stopped = false;
  state.break_taken = false;
  state.breaks_held = 0;
  state.break_handler = nullptr;
  state.out.reserve(16 * 1024);
  // Ctrl-Z hands the terminal back before the process stops.
  std::string hand_back;
  if (state.on_terminal) RenderStop(1, kRows, state.options, &hand_back);
  platform::Term().SetHandBack(hand_back);
}

void PutChar(std::uint8_t c) {
  if (c == 0x07) state.bell_pending = true;
  PutCharOn(the_screen, c);
}

void GotoXY(int column, int row) { GotoXYOn(the_screen, column, row); }

void ClearScreen() { ClearScreenOn(the_screen); }

void SetForeground(std::uint8_t colour) {
  the_screen.attribute = WithForeground(the_screen.attribute, colour);
}

void SetBackground(std::uint8_t colour) {
  the_screen.attribute = WithBackground(the_screen.attribute, colour);
}

std::uint8_t CurrentAttribute() { return the_screen.attribute; }

Screen& TheScreen() { return the_screen; }

void AfterConsoleWrite() {
  // Back from a suspend: the terminal shows whatever the shell left there.
  if (state.on_terminal && !state.stopped && platform::Term().TakeRedrawRequest()) {
    state.drawn_any = false;
    the_screen.changed = true;
  }
  // The clock is read only when there is something to draw on a terminal:
  // off a terminal a write costs no system call at all.
  if (state.on_terminal && !state.stopped && the_screen.changed) {
    const std::uint64_t now = platform::Time().MonotonicMillis();
    if (now - state.last_draw_millis >= kDrawIntervalMillis) {
      state.last_draw_millis = now;
      Draw();
    }
  }
  CheckKeyboardBreak();
}

void CheckKeyboardBreak() {
  // While a stop unwinds, a break waits: the run is ending already, and the
  // handler's stop thrown from a destructor would abort the process. (The
  // flag first: this runs at every conference a condition comes to.)
  if (!state.break_taken && state.breaks_held == 0 && platform::Proc().BreakRequested() &&
      std::uncaught_exceptions() == 0)
    TakeBreak();
}

BreakHold::BreakHold() { ++state.breaks_held; }

BreakHold::~BreakHold() { --state.breaks_held; }

void SetBreakHandler(void (*handler)()) { state.break_handler = handler; }

bool OnTerminal() { return state.on_terminal; }

void FlushConsole() {
  if (state.on_terminal && !state.stopped && (the_screen.changed || state.bell_pending)) Draw();
}

void StopConsole() {
  if (state.stopped) return;
  if (state.on_terminal) {
    // A console that was never written leaves the terminal as it found it.
    if (state.cells) {
      // The last draw left the cursor in place; the process hands the
      // console's colours back at its exit.
      FlushConsole();
    } else if (the_screen.touched || state.drawn_any) {
      FlushConsole();
      state.out.clear();
      RenderStop(the_screen.cursor_column, the_screen.cursor_row, state.options, &state.out);
      platform::Proc().WriteStdout(state.out);
    }
  } else {
    std::string transcript;
    RenderTranscript(the_screen, &transcript);
    if (!transcript.empty()) platform::Proc().WriteStdout(transcript);
  }
  state.stopped = true;
}

}  // namespace console
