#pragma once

namespace dolvera {

// The ticket group the desk is issuing in. The main window owns one; the group buttons set it and the
// ticket title and the trip registration read it. Start values: no group opened yet, a single (1/1).
struct GrupDurumu {
    int GrupNo = 0;
    int GrupType = 1;
    int GrupSiraNo = 1;
};

}  // namespace dolvera
