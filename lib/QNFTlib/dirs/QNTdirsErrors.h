// The error codes of the directory module: the one-level removal and copy of
// QNTfileSystem, and the stepping of QNTdirLister.
#pragma once

namespace QNNdirError {

// One-level removal and copy.
constexpr int kRemoveDirFailed = -7635;   // rmdir failed
constexpr int kRemoveFileFailed = -7636;  // a file could not be deleted
constexpr int kDirNotEmptied = -7637;     // entries that are not regular files are left
constexpr int kDirScanFailed = -7648;     // the directory could not be opened or read

// Lister.
constexpr int kListerAtName = -6745;      // openAt found no entry of that name
constexpr int kListerNoDir = -6746;       // openAt got a path without a directory part
constexpr int kListerLostDir = -6747;     // the directory just left is not in its parent
constexpr int kListerListFailed = -6748;  // a listing failed
constexpr int kListerNotListed = -6749;   // nothing listed yet

}  // namespace QNNdirError
