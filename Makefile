# The two commands of the README:
#   make run   installs what is missing, builds, and starts Tavrel
#   make test  installs what is missing, builds, and runs every test
.PHONY: all run test build clean

JOBS ?= 2

all: build

.PHONY: deps
deps:
	@tools/install-deps.sh base linux

# Everything the linux preset builds: the program, every test and tool, and the real desktops the tests
# run it on.
build: deps
	@tools/install-deps.sh desktops
	cmake --preset linux
	cmake --build --preset linux -j$(JOBS)

# Every stage below in turn, each timed; the table of times comes at the end.
test:
	@tools/test-stages.sh JOBS=$(JOBS)

# The format of every source (.clang-format) and clang-tidy's checks (.clang-tidy) over every source the
# Linux build compiles, from its compile_commands.json; quiet and exit 0 when clean.
.PHONY: lint
lint: build
	@tools/install-deps.sh lint
	python3 tools/lint.py $(JOBS)

# The program on the simulated toolkit in virtual time, the picture generator's check and the day-long run.
.PHONY: test-unit test-linux
test-unit: build
	ctest --preset linux -E '^linux\.'

# The Linux program under Xvfb: in process with real input, and the real program end to end; the real
# desktops Debian 12 ships (Debian 13's have a stage of their own, test-debian13).
test-linux: build
	ctest --preset linux -R '^linux\.' -E '^linux\.debian13_'

# The program built in the Debian 13 tree beside the host (made when missing, kept in /var/lib/tavrel,
# outside every checkout), and its tests on Debian 13's desktops started headless from that tree.
.PHONY: build-debian13 test-debian13
build-debian13: build
	@tools/install-deps.sh debian13
	tools/debian13-build.sh

test-debian13: build-debian13
	ctest --preset linux -R '^linux\.debian13_'

# Every unit test again under AddressSanitizer and UndefinedBehaviorSanitizer. The soaks (thirty days and
# a week in virtual time) test nothing the plain run has not, and under the sanitizers alone they would
# take minutes: they stay out.
.PHONY: test-asan
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j$(JOBS) --target tavrel_tests tavrel_conformance_sim
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --preset asan -R '^[a-zA-Z]+\.' -E '^soak\.'

# The number reader and the formulas under libFuzzer: a short run in every test run, ten minutes on request.
# New inputs go to a scratch corpus under build/; the committed seeds stay as they are.
FUZZ_BIN = build/fuzz/fuzz/tavrel_fuzz_numbers
.PHONY: fuzz-build fuzz-smoke fuzz
fuzz-build:
	@tools/install-deps.sh base fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j$(JOBS)
	mkdir -p build/fuzz/corpus

fuzz-smoke: fuzz-build
	$(FUZZ_BIN) -max_total_time=20 -max_len=256 -print_final_stats=1 build/fuzz/corpus fuzz/corpus/numbers \
		> build/fuzz/smoke.log 2>&1; status=$$?; tail -n 6 build/fuzz/smoke.log; exit $$status

fuzz: fuzz-build
	$(FUZZ_BIN) -max_total_time=600 -max_len=4096 -print_final_stats=1 build/fuzz/corpus fuzz/corpus/numbers

# The Windows program: both cross builds (32- and 64-bit), read back as files, then each run on a private
# Xvfb desktop with openbox (tools/with-xvfb.sh, as the Linux tests): the 64-bit one under wine64, the
# 32-bit one under Debian 13's 32-bit wine on qemu-i386 (tools/wine32-folder.sh: made when missing, kept in
# /var/lib/tavrel/wine32, outside every checkout): the platform's wiring, the loop's timing, the system's
# own loops, the scenario table, and the real program end to end.
.PHONY: build-win test-win
build-win:
	@tools/install-deps.sh base win
	cmake --preset win32
	cmake --build --preset win32 -j$(JOBS)
	cmake --preset win64
	cmake --build --preset win64 -j$(JOBS)

test-win: build-win
	wine32=$$(tools/wine32-folder.sh ensure) && tools/with-xvfb.sh python3 tests/win/run_win_tests.py --wine32 "$$wine32"

# The packages, in build/package: the Linux program as a .deb (CPack, from the linux build) and both
# Windows programs in one zip.
PACKAGE_DIR = build/package
WIN_ZIP = $(PACKAGE_DIR)/tavrel-3.00-windows.zip
.PHONY: package package-deb package-win test-package
package: package-deb package-win

package-deb: build
	@tools/install-deps.sh package
	cpack --config build/linux/CPackConfig.cmake -B $(PACKAGE_DIR)

package-win: build-win
	cmake -DX86=build/win32/platform/win32/Tavrel.exe -DX64=build/win64/platform/win32/Tavrel.exe \
		-DOUT=$(WIN_ZIP) -P packaging/windows/make_zip.cmake

# Both packages read back; as root, the .deb is also installed with apt, its program started on a private
# X display, and the package removed again.
test-package: package
	python3 tests/packaging/test_packages.py --deb-dir $(PACKAGE_DIR) --zip $(WIN_ZIP)

# Figures: the 24-hour click run in virtual time, then the real programs against their baselines
# (BENCH_RUNS runs of BENCH_SECONDS each; the defaults take about half an hour), Debian 13's desktops
# with the program built in the Debian 13 tree among them. BENCH_ARGS adds run_benchmarks.py's options:
# --before-tavrel PROGRAM and --before-debian13-build DIR measure an earlier build (main's head) beside
# this one on every path, in the same session.
BENCH_RUNS ?= 3
BENCH_SECONDS ?= 60
BENCH_ARGS ?=
.PHONY: bench
bench: build build-win build-debian13
	./build/linux/bench/tavrel_bench_sim
	python3 bench/run_benchmarks.py --runs $(BENCH_RUNS) --seconds $(BENCH_SECONDS) $(BENCH_ARGS)

# Reliability runs of the real Linux program on a private X display, slow and so outside make test:
# valgrind's memcheck through start, a short click run, the countdown armed and disarmed, and close (a
# few minutes); and ten minutes at "Very Fast", every click counted by the recording window and the
# program's resident memory sampled (about eleven minutes). Reports go to build/reliability/.
LINUX_BIN = build/linux
RELIABILITY_TOOLS = --tavrel $(LINUX_BIN)/platform/linux/tavrel --xrecorder $(LINUX_BIN)/tools/xrecorder/xrecorder \
	--xclose $(LINUX_BIN)/tools/xrecorder/xclose
.PHONY: valgrind soak
valgrind: build
	@tools/install-deps.sh valgrind
	tools/with-xvfb.sh python3 tests/linux/memcheck.py $(RELIABILITY_TOOLS) --out build/reliability/memcheck

soak: build
	tools/with-xvfb.sh python3 tests/linux/soak.py $(RELIABILITY_TOOLS) --out build/reliability/soak

# The Linux program on this display; without one, on a virtual display with a screenshot under build/.
# Ctrl+C ends it, an ordinary end: the program, then its display, and no error. Only the program and what
# it needs are built: make test builds the rest.
run: deps
	cmake --preset linux
	cmake --build --preset linux -j$(JOBS) --target tavrel
	tools/run-linux.sh

clean:
	rm -rf build
