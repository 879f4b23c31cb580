// The shared test helpers live in the other files of this folder.
