'use strict';
// The page around the program: it hands the chosen file to a fresh run of the program,
// passes key events to it, and copies the cells it drew onto the canvas.
(() => {
    const width = 720, height = 400, cellWidth = 9, cellHeight = 16;
    const keyTextCapacity = 32;
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d', { alpha: false });
    const input = document.getElementById('file');
    const sampleButton = document.getElementById('sample');
    const status = document.getElementById('status');

    // What the bench and the tests read: when a file was chosen, its first frame, and
    // for each key the time from its event to its changed cells on the canvas.
    const timings = { chosen: 0, firstFrame: 0, keys: [] };
    window.blatterTimings = timings;

    let program = null;   // the module of the running program
    let running = false;
    let keyAt = -1;       // the time stamp of the last key the program took
    let runs = 0;         // runs started, the information text's included

    // Scale 1 below a viewport of 1440x800, whole-number scales beyond.
    function fitScale() {
        const scale = Math.max(1, Math.min(Math.floor(innerWidth / width), Math.floor(innerHeight / height)));
        canvas.style.width = width * scale + 'px';
        canvas.style.height = height * scale + 'px';
    }

    function paint(heap, pixels, spans, count, fullScreen) {
        const module = this;
        if (!module.blatterImage)
            module.blatterImage = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
        const s = new Int32Array(heap.buffer, spans, count * 3);
        for (let i = 0; i < count; ++i) {
            const row = s[3 * i], first = s[3 * i + 1], last = s[3 * i + 2];
            context.putImageData(module.blatterImage, 0, 0, (first - 1) * cellWidth, (row - 1) * cellHeight,
                                 (last - first + 1) * cellWidth, cellHeight);
        }
        const now = performance.now();
        if (fullScreen && timings.firstFrame === 0 && timings.chosen > 0) timings.firstFrame = now - timings.chosen;
        if (keyAt >= 0) {
            timings.keys.push(now - keyAt);
            keyAt = -1;
        }
    }

    // The PC speaker's beep, short and quiet.
    let audio = null;
    function bell() {
        try {
            audio = audio || new AudioContext();
            const tone = audio.createOscillator(), level = audio.createGain();
            tone.frequency.value = 800;
            level.gain.value = 0.05;
            tone.connect(level).connect(audio.destination);
            tone.start();
            tone.stop(audio.currentTime + 0.1);
        } catch (e) { /* no sound */ }
    }

    function ended(code, info) {
        running = false;
        program = null;
        input.disabled = false;
        sampleButton.disabled = false;
        if (info) {
            canvas.dataset.state = 'info';
            return;
        }
        canvas.dataset.exitCode = String(code);
        canvas.dataset.state = 'ended';
        status.textContent = 'blatter has ended (exit code ' + code + '). Open another file, view the sample, or drop a file onto the screen.';
    }

    // One run of the program: a module of its own, so that nothing is left from the last.
    // The file lies in the root of its file system, named as the user's file.
    function run(args, name, bytes) {
        running = true;
        keyAt = -1;
        input.disabled = true;
        sampleButton.disabled = true;
        delete canvas.dataset.exitCode;
        canvas.dataset.run = String(++runs);
        const info = name === null;
        canvas.dataset.state = info ? 'info' : 'running';
        if (!info) {
            status.textContent = 'Viewing ' + name + '. ESC ends the viewer.';
            canvas.focus({ preventScroll: true });
        }
        const module = {
            arguments: args,
            preRun: [() => {
                if (info) return;
                // A file from a folder or an archive lies in its folders, which the title shows.
                if (name.includes('/')) module.FS.mkdirTree('/' + name.slice(0, name.lastIndexOf('/')));
                module.FS.writeFile('/' + name, bytes);
            }],
            print: () => {},
            printErr: text => console.warn(text),
            blatterPaint: paint,
            blatterBell: bell,
            onExit: code => {
                ended(code, info);
                BlatterFiles.ended();
            },
        };
        program = module;
        createBlatter(module);
    }

    // A run of the viewer on a file's name and bytes; false while a run is shown.
    function start(name, bytes, chosenAt) {
        if (running) return false;
        timings.chosen = chosenAt;
        timings.firstFrame = 0;
        timings.keys = [];
        BlatterFiles.started();
        run([name], name, bytes);
        return true;
    }

    function open(file, chosenAt) {
        if (running || !file) return;
        file.arrayBuffer().then(buffer => start(file.name, new Uint8Array(buffer), chosenAt), error => {
            status.textContent = 'The browser could not read ' + file.name + ' (' + error.message + ').';
        });
    }

    input.addEventListener('change', event => {
        const files = [...input.files];
        input.value = '';
        if (!running) BlatterFiles.choose(files, event.timeStamp);
    });

    sampleButton.addEventListener('click', event => {
        if (running) return;
        const text = atob(document.getElementById('sample-text').textContent.trim());
        const bytes = Uint8Array.from(text, c => c.charCodeAt(0));
        open(new File([bytes], 'beispiel.txt'), event.timeStamp);
    });

    canvas.addEventListener('dragover', event => {
        event.preventDefault();
        canvas.classList.add('dropping');
    });
    canvas.addEventListener('dragleave', () => canvas.classList.remove('dropping'));
    // A file dropped beside the screen is not opened by the browser in place of the page.
    for (const type of ['dragover', 'drop']) document.addEventListener(type, event => event.preventDefault());
    canvas.addEventListener('drop', event => {
        event.preventDefault();
        canvas.classList.remove('dropping');
        if (!running) BlatterFiles.choose(event.dataTransfer, event.timeStamp);
    });

    // Keys go to the running program; those it takes do nothing else on the page.
    addEventListener('keydown', event => {
        const module = program;
        if (!running || !module || !module._blatter_key_event || event.isComposing) return;
        module.stringToUTF8(event.key, module._blatter_key_text(), keyTextCapacity);
        if (!module._blatter_key_event(event.shiftKey, event.ctrlKey, event.altKey, event.metaKey)) return;
        event.preventDefault();
        keyAt = event.timeStamp;
        const wake = module.blatterWake;
        module.blatterWake = null;
        if (wake) wake();
    });

    // A run ends by unwinding from inside the key loop's wait: that is its normal end.
    addEventListener('unhandledrejection', event => {
        if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
    });
    addEventListener('error', event => {
        if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
    });

    addEventListener('resize', fitScale);
    fitScale();
    BlatterFiles.connect({ start, running: () => running });
    // Before a file is chosen the screen shows the program's information text.
    run(['/?'], null, null);
})();
