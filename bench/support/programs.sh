# Sourced by the benchmarks' run scripts from the project's root: builds the program and the reference
# shell and names them for the benchmark.
cmake --preset linux >/dev/null
cmake --build --preset linux --target nivolet nivolet_reference_shell
export NIVOLET_BINARY="$PWD/build/linux/backend/nivolet"
export NIVOLET_REFERENCE_BINARY="$PWD/build/linux/bench/reference-shell/nivolet_reference_shell"
