#include "bbsdata/board_state.h"

namespace bbsdata {
namespace {

BoardState board;

}  // namespace

BoardState& Board() { return board; }

}  // namespace bbsdata
