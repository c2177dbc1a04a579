// Quintaro - a dice game. MIT licence, see LICENSE.
#include "DataFolder.h"

namespace DataFolder {

// Version 2.0.0.0 copied these into the data folder at its first start. A version that
// changes a picture or cue adds nothing here: no later version copies.
const std::vector<TShippedFile> ShippedBefore = {
    {"face1.bmp", 6966, "8ebd138bc9d0826a52c39a0618403eaac725052e004ea7013764f89ed8f7425d"},
    {"face2.bmp", 6966, "20007d0671ec55b3ef52314c512b5ddb4a332bf6274d8572f413a2ac761f6122"},
    {"face3.bmp", 6966, "5b7e43f85c3410839132d3b41f24e95304e74f84e8eaee79578db91eb01083b8"},
    {"face4.bmp", 6966, "85489db95cd4db82b9d8d05654a327566dfd33ffa0f92d7a066c5382b5070b9e"},
    {"face5.bmp", 6966, "a5044147a3f5910e4eff5de6cc7008489573287453189ef0649046696daae879"},
    {"face6.bmp", 6966, "e95d662291d221309850b67e38ef90cacbe17f3e355a4a51ca594ae2800a6a33"},
    {"face1@2x.bmp", 27702, "3b86939b6bec439827ed549cd30cdb0dc809ad07662795e0a21261126e406431"},
    {"face2@2x.bmp", 27702, "e6489b7eb11a4de51cf1857730bf3598f9f446200eac33e53eaa9832906c4ed8"},
    {"face3@2x.bmp", 27702, "9f2177a46fb405a159d6982aa304c1ca3c2f44b9b8ccbc2717b362ff36980c7b"},
    {"face4@2x.bmp", 27702, "29346b45d8992f91706d67a7ee2ae17cfb1f74efd9e2aadaf7faf11217f0832d"},
    {"face5@2x.bmp", 27702, "6eeddbe4a9b0d7b835a8b953a018e7ed25751099d3e0d1793b9a4da0d412b517"},
    {"face6@2x.bmp", 27702, "ffe3538efbfe3ffa1a7f47a285b20af9fb4d63f1dcb3cac18e3aec8b22bed64f"},
    {"dice.wav", 44144, "d56b2c9c54a2426e78d17a936454eca5da2423d8b483d476439ed5a9a318cda5"},
    {"ding.wav", 39734, "cb4915f83e320058debb95200b61db111e8243e2d23e616395fb1213901d53b8"},
};

} // namespace DataFolder
