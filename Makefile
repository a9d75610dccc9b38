# The commands of the README: "make run", "make test" and "make package".
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps build run test bench package clean

all: build

deps:
	@scripts/install-deps.sh

# WERROR=ON turns compiler warnings into errors; "make test" builds that way.
# Without it the build folder keeps the setting it has.
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(if $(WERROR),-DQUOR_WERROR=$(WERROR)) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the program from the build's program folder, on its shipped database.
run: build
	$(BUILD)/bin/quor

test: WERROR = ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@status=0; for b in $(BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; "$$b" || { echo "$$b failed" >&2; status=1; }; \
	done; exit $$status

# A Debian package under $(BUILD): sudo apt install ./$(BUILD)/quor_*.deb
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
