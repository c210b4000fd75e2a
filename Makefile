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

test: build
	ctest --preset sim

run: build
	@echo "The native Linux program is not built yet: only the simulated toolkit and its tests exist." >&2
	@exit 1

clean:
	rm -rf build
