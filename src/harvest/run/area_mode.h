// Which areas a run walks: the listing pages of the prefectures, or the
// new-listing search of the regions. The values are the drop-down's indexes and
// those stored in kel.ini.
#pragma once

namespace kel {

enum class AreaMode { AllStores, NewListings };

}  // namespace kel
