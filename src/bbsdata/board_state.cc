/*
 * Board() dereferences a borrowed pointer, so UseBoardState must be called first.
 */
#include "bbsdata/board_state.h"

namespace bbsdata {
namespace {

BoardState* board = nullptr;

}  // namespace

BoardState& Board() { return *board; }

void UseBoardState(BoardState& state) { board = &state; }

}  // namespace bbsdata
