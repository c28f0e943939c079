'use strict';
// The page around the program: it hands the chosen file to a fresh run of the program,
// passes key events, drags, taps and wheel turns to it, and copies the cells it drew
// onto the canvas and, as text, into the page.
//
// Other scripts of the page reach it through window.blatterPage: view(name, bytes)
// shows a file (ending the run on screen first, as ESC does), openFile(file) reads a
// File and views it (the sample goes through it, so a script may wrap it), close()
// ends the viewer. Each run's end is announced on window as a "blatter-run-ended"
// event whose detail has the exit code (null when the run failed) and the file's name
// as the title shows it (null for the information text). The files chosen or dropped
// go to the file list (web/file_list.js), which lists several and starts a run here.
(() => {
    const width = 720, height = 400, columns = 80, rows = 25;
    const keyTextCapacity = 32;
    const screenMargin = 8;   // CSS pixels above the screen
    const tapSlop = 8;        // CSS pixels a finger may move and still tap
    const directory = '/viewed'; // the program's current directory: the chosen file alone, in its folders
    const unnamed = 'unnamed';    // the name of a file whose own name cannot be a file's
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d', { alpha: false });
    const input = document.getElementById('file');
    const sampleButton = document.getElementById('sample');
    const closeButton = document.getElementById('close');
    const copyButton = document.getElementById('copy-text');
    const infoButton = document.getElementById('info');
    const status = document.getElementById('status');
    const screenText = document.getElementById('screen-text');

    // What the bench and the tests read: when a file was chosen, its first frame, and
    // for each key the time from its event to its changed cells on the canvas.
    const timings = { chosen: 0, firstFrame: 0, keys: [] };
    window.blatterTimings = timings;

    let program = null;   // the module of the running program
    let running = false;
    let keyAt = -1;       // the time stamp of the last key the program took
    let runs = 0;         // runs started, the information text's included
    let pending = null;   // a file to view once the run on screen has ended
    let shownName = '';   // the file's name as the title shows it

    // Whole multiples of 720x400 device pixels, as large as fits above the buttons and
    // the status line; scaled down to the width where not even one fits. The screen's
    // left edge lies on a device pixel, so that every cell is drawn crisp.
    function fitScale() {
        const ratio = devicePixelRatio || 1;
        const available = document.documentElement.clientWidth;
        const below = status.getBoundingClientRect().bottom - canvas.getBoundingClientRect().bottom + screenMargin;
        const across = Math.floor(available * ratio / width);
        let cssWidth;
        if (across < 1) {
            cssWidth = available;
        } else {
            const down = Math.floor((innerHeight - screenMargin - below) * ratio / height);
            cssWidth = width * Math.max(1, Math.min(across, down)) / ratio;
        }
        canvas.classList.toggle('scaled-down', across < 1);
        canvas.style.width = cssWidth + 'px';
        canvas.style.height = cssWidth * height / width + 'px';
        canvas.style.marginLeft = Math.max(0, Math.floor((available - cssWidth) / 2 * ratio)) / ratio + 'px';
    }

    function setStatus(text) {
        status.textContent = text;
        fitScale();
    }

    function paint(heap, pixels, spans, count, fullScreen) {
        const module = this;
        if (!module.blatterImage)
            module.blatterImage = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
        const s = new Int32Array(heap.buffer, spans, count * 3);
        const cellWidth = width / columns, cellHeight = height / rows;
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
        screenText.textContent = module.UTF8ToString(module._blatter_screen_text());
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

    // The program's reports after which it ends with exit code 1, in plain words.
    const reports = [
        ['Zu wenig Speicher', 'the text of the file does not fit into the viewer\'s memory of 650,000 bytes, ' +
                              'the limit of the PC it was made for'],
        ['wurde nicht gefunden', 'the viewer did not find the file'],
        ['Fehler beim \u00D6ffnen', 'the viewer could not open the file'],
        ['Lesefehler', 'the viewer could not read the file'],
        ['AUFRUF:', 'the viewer was started without one file name'],
    ];

    function plainReport() {
        const text = screenText.textContent;
        for (const [german, english] of reports) if (text.includes(german)) return english;
        return 'the viewer stopped with a report';
    }

    const again = ' Open another file, view the sample, or drop a file onto the screen.';

    function showReady(state) {
        running = false;
        program = null;
        closeButton.disabled = true;
        infoButton.hidden = state === 'info';
        canvas.dataset.state = state;
        document.title = 'blatter';
    }

    // The run's end is told; a file waiting is shown next, else the file list is back.
    function announce(code, info) {
        dispatchEvent(new CustomEvent('blatter-run-ended', { detail: { code, name: info ? null : shownName } }));
        if (!pending) {
            BlatterFiles.ended();
            return;
        }
        const next = pending;
        pending = null;
        view(next.name, next.bytes, next.chosenAt);
    }

    function ended(code, info) {
        showReady(info ? 'info' : 'ended');
        if (info) {
            announce(code, true);
            return;
        }
        canvas.dataset.exitCode = String(code);
        if (code === 0) setStatus('blatter has ended (exit code 0).' + again);
        else if (code === 255) setStatus('You broke off blatter with Ctrl+C (exit code 255).' + again);
        else setStatus('blatter could not show ' + shownName + ': ' + plainReport() + '. The screen shows its own ' +
                       'report in German (exit code ' + code + ').' + again);
        announce(code, false);
    }

    // Anything that went wrong around the program or inside it that it did not report
    // itself: the page is ready again and says so.
    function failed(what, info) {
        showReady('failed');
        setStatus('The page could not run blatter' + (info ? '' : ' on ' + shownName) + ' (' + what + ').' + again);
        announce(null, info);
    }

    // A path's parts with "" and "." dropped and ".." taken back, so that it stays below
    // where it starts.
    function pathParts(name, separators) {
        const parts = [];
        for (const part of name.split(separators)) {
            if (part === '' || part === '.') continue;
            if (part === '..') parts.pop();
            else parts.push(part);
        }
        return parts;
    }

    // The path the program gets: always a file below its current directory, never one
    // of its switches ("./h" is no "h"), and a name its file system can hold. A slash
    // separates the folders of a path from a folder or an archive, which the program's
    // file system then holds too. The title shows it as a PC does, "./tmp" as C:\TMP,
    // "./DOCS/A.TXT" as C:\DOCS\A.TXT.
    function programPath(name) {
        const parts = pathParts(name.replace(/\0/g, '_'), '/');
        return parts.length === 0 ? unnamed : parts.join('/');
    }

    // The title's form of a path in the program's root: C:\, a-z upper-cased.
    function dosPath(name) {
        return 'C:\\' + pathParts(name, /[\\/]/).join('\\').replace(/[a-z]/g, c => c.toUpperCase());
    }

    // One run of the program: a module of its own, so that nothing is left from the last.
    // The file lies alone below the program's current directory.
    function run(name, bytes) {
        const info = name === null;
        const thisRun = ++runs;
        const current = () => thisRun === runs && running;
        running = true;
        keyAt = -1;
        delete canvas.dataset.exitCode;
        canvas.dataset.run = String(thisRun);
        canvas.dataset.state = info ? 'info' : 'running';
        infoButton.hidden = true;
        BlatterFiles.started();
        const fileName = info ? null : programPath(name);
        if (!info) {
            shownName = dosPath(fileName);
            document.title = shownName + ' \u2013 blatter';
            closeButton.disabled = false;
            setStatus('Viewing ' + shownName + ': arrows, Ctrl+Left/Right, PgUp, PgDn, Home, End, or swipe, wheel and ' +
                      'tap the key bar on the screen; ESC or Close ends.');
            canvas.focus({ preventScroll: true });
        }
        const module = {
            arguments: info ? ['/?'] : ['./' + fileName],
            preRun: [() => {
                module.FS.mkdir(directory);
                module.FS.chdir(directory);
                if (info) return;
                const folders = fileName.lastIndexOf('/');
                if (folders > 0) module.FS.mkdirTree(directory + '/' + fileName.slice(0, folders));
                module.FS.writeFile(fileName, bytes);
            }],
            print: () => {},
            printErr: text => console.warn(text),
            blatterPaint: paint,
            blatterBell: bell,
            onExit: code => { if (current()) ended(code, info); },
            onAbort: what => { if (current()) failed(String(what), info); },
        };
        program = module;
        try {
            Promise.resolve(createBlatter(module)).catch(error => { if (current()) failed(error.message || String(error), info); });
        } catch (error) {
            if (current()) failed(error.message || String(error), info);
        }
    }

    // Hands a key to the program as its keydown would: ESC for Close.
    function sendKey(key) {
        const module = program;
        if (!module || !module._blatter_key_event) return false;
        module.stringToUTF8(key, module._blatter_key_text(), keyTextCapacity);
        return module._blatter_key_event(0, 0, 0, 0) !== 0;
    }

    function wake(at) {
        const module = program;
        if (!module) return;
        if (at !== undefined) keyAt = at;
        const resume = module.blatterWake;
        module.blatterWake = null;
        if (resume) resume();
    }

    // Ends the file shown as ESC ends it.
    function endShown() {
        if (canvas.dataset.state === 'running' && sendKey('Escape')) wake();
    }

    // Shows a file; a file already shown is ended first, as ESC ends it.
    function view(name, bytes, chosenAt = performance.now()) {
        if (running) {
            pending = { name, bytes, chosenAt };
            endShown();
            return;
        }
        timings.chosen = chosenAt;
        timings.firstFrame = 0;
        timings.keys = [];
        run(name, bytes);
    }

    function openFile(file, chosenAt = performance.now()) {
        if (!file) return;
        file.arrayBuffer().then(buffer => page.view(file.name, new Uint8Array(buffer), chosenAt), error => {
            setStatus('The browser could not read ' + file.name + ' (' + error.message + ').');
        });
    }

    // Ends the viewer, and forgets a file that was to follow.
    function close() {
        pending = null;
        endShown();
    }


    const page = { view, openFile, close };
    window.blatterPage = page;
    // For the tests: whether the program has taken every key it was handed.
    window.blatterIdle = () => !running || (program !== null && program.blatterWake !== null && program.blatterWake !== undefined);

    // Files chosen or dropped while one is shown end it, as ESC does, then show.
    input.addEventListener('change', event => {
        const files = [...input.files];
        input.value = '';
        BlatterFiles.choose(files, event.timeStamp);
    });

    sampleButton.addEventListener('click', event => {
        const text = atob(document.getElementById('sample-text').textContent.trim());
        const bytes = Uint8Array.from(text, c => c.charCodeAt(0));
        page.openFile(new File([bytes], 'beispiel.txt'), event.timeStamp);
    });

    closeButton.addEventListener('click', () => page.close());

    infoButton.addEventListener('click', () => {
        if (running) return;
        setStatus('The information text of blatter, as BLATTER /? shows it.');
        run(null, null);
    });

    // Copies the rows shown, through the copy event, which works in every browser from
    // a click; the clipboard API where that is refused.
    let copying = false;
    document.addEventListener('copy', event => {
        if (!copying) return;
        event.clipboardData.setData('text/plain', screenText.textContent);
        event.preventDefault();
    });
    copyButton.addEventListener('click', () => {
        copying = true;
        let copied = false;
        try {
            copied = document.execCommand('copy');
        } catch (e) { /* refused */ }
        copying = false;
        if (copied) {
            setStatus('The screen\'s 25 rows are copied as text.');
            return;
        }
        const clipboard = navigator.clipboard;
        if (!clipboard) {
            setStatus('This browser does not let the page copy; select the screen\'s text below instead.');
            return;
        }
        clipboard.writeText(screenText.textContent).then(() => setStatus('The screen\'s 25 rows are copied as text.'),
            () => setStatus('This browser does not let the page copy; select the screen\'s text below instead.'));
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
        BlatterFiles.choose(event.dataTransfer, event.timeStamp);
    });

    function hasSelection() {
        const selection = getSelection();
        return selection !== null && !selection.isCollapsed && selection.toString() !== '';
    }

    // Keys go to the running program; the viewer's own and Space do nothing else on the
    // page, every other key keeps its meaning in the browser too.
    addEventListener('keydown', event => {
        const module = program;
        if (!running || !module || !module._blatter_key_event || event.isComposing) return;
        // Ctrl+C with text selected copies it.
        if ((event.ctrlKey || event.metaKey) && (event.key === 'c' || event.key === 'C') && hasSelection()) return;
        // Space and Enter on a button or the file input press it.
        const target = event.target;
        if ((event.key === ' ' || event.key === 'Enter') && target instanceof Element && target.closest('button, input, label'))
            return;
        module.stringToUTF8(event.key, module._blatter_key_text(), keyTextCapacity);
        const answer = module._blatter_key_event(event.shiftKey, event.ctrlKey, event.altKey, event.metaKey);
        if (answer === 0) return;
        if (answer === 2) {
            event.preventDefault();
            keyAt = event.timeStamp;
        }
        wake();
    });

    // A touch or pen drag moves the text with the finger, a tap on the key bar is its
    // key, the wheel moves three lines or columns a notch: all as the PC's keys.
    let drag = null;
    const viewing = () => running && program !== null && canvas.dataset.state === 'running';

    canvas.addEventListener('pointerdown', event => {
        if (!viewing() || event.button > 0) return;
        event.preventDefault();
        canvas.focus({ preventScroll: true });
        drag = { id: event.pointerId, startX: event.clientX, startY: event.clientY, x: event.clientX, y: event.clientY,
                 moved: false };
        program._blatter_drag_start();
        try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* a pointer gone already */ }
    });

    canvas.addEventListener('pointermove', event => {
        if (!drag || event.pointerId !== drag.id || !viewing()) return;
        if (!drag.moved && Math.hypot(event.clientX - drag.startX, event.clientY - drag.startY) < tapSlop) return;
        drag.moved = true;
        const box = canvas.getBoundingClientRect();
        const count = program._blatter_drag(event.clientX - drag.x, event.clientY - drag.y, box.width / columns,
                                            box.height / rows);
        drag.x = event.clientX;
        drag.y = event.clientY;
        if (count > 0) wake(event.timeStamp);
    });

    function endDrag(event) {
        if (!drag || event.pointerId !== drag.id) return;
        const tapped = !drag.moved && event.type === 'pointerup';
        drag = null;
        if (!tapped || !viewing()) return;
        const box = canvas.getBoundingClientRect();
        if (program._blatter_tap(event.clientX - box.left, event.clientY - box.top, box.width, box.height) > 0)
            wake(event.timeStamp);
    }
    canvas.addEventListener('pointerup', endDrag);
    canvas.addEventListener('pointercancel', endDrag);

    canvas.addEventListener('wheel', event => {
        // Ctrl+wheel zooms the page.
        if (!viewing() || event.ctrlKey) return;
        event.preventDefault();
        if (program._blatter_wheel(event.deltaX, event.deltaY, event.deltaMode, event.shiftKey) > 0) wake(event.timeStamp);
    }, { passive: false });

    // A run ends by unwinding from inside the key loop's wait: that is its normal end.
    addEventListener('unhandledrejection', event => {
        if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
    });
    addEventListener('error', event => {
        if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
    });

    addEventListener('resize', fitScale);
    fitScale();
    // The file list starts its runs as a script would: a file from it, from a folder or an
    // archive (a path with slashes), or the one file chosen.
    BlatterFiles.connect({ start: view, running: () => running, close, say: setStatus });
    // Before a file is chosen the screen shows the program's information text.
    run(null, null);
})();
