// The portal's salon categories, in the order of the window's list, of the
// category marks in kel.ini and of the command line's category indexes.
#pragma once

namespace kel {

enum class Category { Hair, Nail, Eyelash, Relax, Esthetic, Clinic };

// The category at a list index; the index is what runs, files and options carry.
constexpr Category CategoryAt(int index) { return static_cast<Category>(index); }

}  // namespace kel
