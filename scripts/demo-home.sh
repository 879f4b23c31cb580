# Sourced by the demonstration scripts, run from the repository's top folder: the build they need,
# and a fresh folder under /tmp with a home of its own, so the user's own settings are never
# touched.
#
#   source scripts/demo-home.sh
#   build_demo_targets <target>...  # installs what is missing, builds the targets in build/
#   make_demo_home <prefix>         # sets demo to a fresh folder /tmp/<prefix>-XXXXXX and exports
#                                   # HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR inside it (created)

build_demo_targets() {
  bash scripts/install-deps.sh
  bash scripts/build.sh build --target "$@"
}

make_demo_home() {
  demo=$(mktemp -d "/tmp/$1-XXXXXX")
  export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_RUNTIME_DIR="$demo/runtime"
  mkdir -p "$XDG_CONFIG_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}
