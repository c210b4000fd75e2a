# The two commands of the README:
#   make run   installs what is missing, builds, and starts Tavrel
#   make test  installs what is missing, builds, and runs every test
.PHONY: all run test build clean

JOBS ?= 2

all: build

.PHONY: deps
deps:
	@tools/install-deps.sh base

build: deps
	cmake --preset sim
	cmake --build --preset sim -j$(JOBS)

test: build test-asan
	ctest --preset sim

# Every unit test again under AddressSanitizer and UndefinedBehaviorSanitizer.
.PHONY: test-asan
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j$(JOBS) --target tavrel_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --preset asan -R '^[a-zA-Z]+\.'

# Figures: the 24-hour click run in virtual time.
.PHONY: bench
bench: build
	./build/sim/bench/tavrel_bench_sim

run: build
	@echo "The native Linux program is not built yet: only the simulated toolkit and its tests exist." >&2
	@exit 1

clean:
	rm -rf build
