'use strict';
// The files chosen or dropped at once, a folder's with its subfolders and a ZIP archive's
// members, as a list of buttons: choosing one runs the viewer on it as on a single file,
// and when that run ends the list is back with the focus on it. One file chosen alone
// that is no archive runs at once. What is chosen while a file is shown ends that run
// first, as ESC does. A file named in the address (?file=) is fetched from the page's
// own site and opened the same way.
const BlatterFiles = (() => {
    const list = document.getElementById('files');
    const status = document.getElementById('status');
    const folderInput = document.getElementById('folder');

    let page = null;      // the page's start(name, bytes, chosenAt), running(), close() and say(text)
    let items = [];       // { path, size, date, problem, plain (a file, no member), read() -> { bytes } or { error } }
    let current = -1;     // the item whose run is shown, or was shown last
    let fromList = false; // the run on the screen was started from the list
    let nextFromList = false; // the run about to start is
    let waitingList = null; // a list to show when the run on the screen has ended
    let busy = false;     // an item is being read or unpacked
    let lists = 0;        // lists shown, for the tests and the bench

    const say = text => { if (page) page.say(text); else status.textContent = text; };

    const twoDigits = n => String(n).padStart(2, '0');
    const dateText = d => `${d.year}-${twoDigits(d.month)}-${twoDigits(d.day)} ${twoDigits(d.hour)}:${twoDigits(d.minute)}`;
    const dateOfTime = ms => {
        const d = new Date(ms);
        return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate(), hour: d.getHours(), minute: d.getMinutes() };
    };
    const sizeText = size => size.toLocaleString('en-US') + (size === 1 ? ' byte' : ' bytes');

    // Name order within each folder, a folder's own files before its subfolders, as
    // DIR /S lists them; letters compared without their case first.
    function byName(a, b) {
        const x = a.toUpperCase(), y = b.toUpperCase();
        return x < y ? -1 : x > y ? 1 : a < b ? -1 : a > b ? 1 : 0;
    }
    function inFolderOrder(a, b) {
        const x = a.path.split('/'), y = b.path.split('/');
        for (let i = 0; i < x.length && i < y.length; ++i) {
            const xFile = i === x.length - 1, yFile = i === y.length - 1;
            if (xFile !== yFile) return xFile ? -1 : 1;
            const order = byName(x[i], y[i]);
            if (order !== 0) return order;
        }
        return 0;
    }

    // What was chosen, as { path, file } without reading anything yet. A drop's entries
    // must be taken while the drop event lasts; a drop without them (as from a script)
    // gives its files.
    function sourcesOf(chosen) {
        if (chosen instanceof DataTransfer) {
            const entries = [...chosen.items].map(item => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
            if (entries.length > 0) return Promise.all(entries.map(walk)).then(found => found.flat());
            chosen = chosen.files;
        }
        return Promise.resolve([...chosen].map(file => ({ path: file.webkitRelativePath || file.name, file })));
    }

    // A dropped file, or a dropped folder's files and its subfolders' (a reader gives a
    // folder's entries in batches, until an empty one).
    function walk(entry) {
        const path = entry.fullPath.replace(/^\/+/, '');
        if (entry.isFile) return new Promise(done => entry.file(file => done([{ path, file }]), () => done([])));
        const reader = entry.createReader();
        const found = [];
        return new Promise(done => {
            const next = () => reader.readEntries(batch => {
                if (batch.length === 0) Promise.all(found.map(walk)).then(all => done(all.flat()));
                else {
                    found.push(...batch);
                    next();
                }
            }, () => done([]));
            next();
        });
    }

    const head = source => (source.file ? source.file.slice(0, 4).arrayBuffer().then(b => new Uint8Array(b))
                                        : Promise.resolve(source.bytes.subarray(0, 4)));
    const whole = source => (source.file ? source.file.arrayBuffer().then(b => new Uint8Array(b)) : Promise.resolve(source.bytes));

    // The items of one source: the file itself, or an archive's members under its name as
    // a folder (at the top when it was chosen alone). A file chosen alone is read whole at
    // once, as it is viewed or listed next: one read of the browser's, not a head first.
    async function itemsOf(source, alone) {
        const size = source.file ? source.file.size : source.bytes.length;
        const date = source.file ? dateOfTime(source.file.lastModified) : source.date;
        const read = alone ? whole(source) : null;
        const first = read ? (await read).subarray(0, 4) : await head(source);
        if (!BlatterZip.isZip(first))
            return [{ path: source.path, size, date, problem: null, plain: true,
                      read: () => (read || whole(source)).then(bytes => ({ bytes })) }];
        const bytes = await (read || whole(source));
        const { entries, error } = BlatterZip.list(bytes);
        if (error) return [{ path: source.path, size, date, problem: error, read: null }];
        const folder = alone ? '' : source.path + '/';
        return entries.map(entry => ({
            path: folder + entry.path, size: entry.size, date: entry.date, problem: entry.problem,
            read: () => BlatterZip.extract(bytes, entry),
        }));
    }

    function buttonFor(item, index) {
        const button = document.createElement('button');
        button.type = 'button';
        button.tabIndex = index === 0 ? 0 : -1;
        for (const [kind, text] of [['path', item.path], ['size', sizeText(item.size)], ['date', item.date ? dateText(item.date) : '']]) {
            const part = document.createElement('span');
            part.className = kind;
            part.textContent = text;
            button.append(part, ' ');
        }
        const note = document.createElement('span');
        note.className = 'note';
        button.append(note);
        markProblem(button, item.problem);
        button.addEventListener('click', event => chooseItem(index, event.timeStamp));
        const entry = document.createElement('li');
        entry.append(button);
        return entry;
    }

    function markProblem(button, problem) {
        button.querySelector('.note').textContent = problem || '';
        if (problem) button.setAttribute('aria-disabled', 'true');
    }

    const buttons = () => list.querySelectorAll('button');

    // One button of the list takes part in Tab's order: the one last focused.
    function focusItem(index) {
        const all = buttons();
        if (all.length === 0) return;
        index = Math.max(0, Math.min(all.length - 1, index));
        all.forEach((button, i) => { button.tabIndex = i === index ? 0 : -1; });
        all[index].focus();
    }

    function show(chosenAt, what) {
        list.replaceChildren(...items.map(buttonFor));
        list.hidden = false;
        list.dataset.listed = String(++lists);
        current = -1;
        focusItem(0);
        const unreadable = items.filter(item => item.problem).length;
        say(`${what}: ${items.length} ${items.length === 1 ? 'file' : 'files'}` +
            (unreadable ? `, ${unreadable} of them not readable here` : '') +
            '. Choose one to view it (Up, Down and Enter, a click or a tap).');
        if (window.blatterTimings) window.blatterTimings.listed = performance.now() - chosenAt;
    }

    async function chooseItem(index, chosenAt) {
        const item = items[index];
        if (busy || !item || page.running()) return;
        if (item.problem) {
            say(`${item.path}: ${item.problem}`);
            return;
        }
        busy = true;
        const result = await item.read().catch(error => ({ error: `The browser could not read it (${error.message}).` }));
        busy = false;
        if (result.error) {
            item.problem = result.error;
            markProblem(buttons()[index], result.error);
            say(`${item.path}: ${result.error}`);
            return;
        }
        current = index;
        nextFromList = true;
        page.start(item.path, result.bytes, chosenAt);
    }

    // Files chosen or dropped together (a FileList, an array of Files or a drop's
    // DataTransfer), or one fetched ({ path, bytes, date }): one file that is no archive
    // runs at once, anything else becomes the list.
    async function take(sources, chosenAt, what) {
        const alone = sources.length === 1;
        const found = (await Promise.all(sources.map(source => itemsOf(source, alone)))).flat();
        if (found.length === 0) {
            say('There is no file in what was chosen.');
            return;
        }
        if (alone && found.length === 1 && found[0].plain) {
            const { bytes, error } = await found[0].read();
            if (error) return void say(error);
            waitingList = null;
            items = [];
            list.replaceChildren();
            page.start(found[0].path, bytes, chosenAt);
            return;
        }
        const showList = () => {
            items = found.sort(inFolderOrder);
            show(chosenAt, alone ? sources[0].path : what);
        };
        waitingList = null;
        if (!page.running()) return showList();
        // The list replaces the run on the screen once that has ended.
        waitingList = showList;
        page.close();
    }

    function choose(chosen, chosenAt) {
        const what = chosen instanceof DataTransfer ? 'The files dropped' : 'The files chosen';
        sourcesOf(chosen)
            .then(sources => take(sources, chosenAt, what))
            .catch(error => { say(`The browser could not read what was chosen (${error.message}).`); });
    }

    // ?file=PATH: a file of the page's own site only; a page opened from disk has none.
    function fetchNamed() {
        const wanted = new URLSearchParams(location.search).get('file');
        if (wanted === null) return;
        const chosenAt = performance.now();
        let url;
        try {
            url = new URL(wanted, location.href);
        } catch (error) {
            say(`The address names no file the page can fetch: ${wanted}`);
            return;
        }
        if (location.origin === 'null' || url.origin !== location.origin) {
            say(`The page opens only files of the site it comes from; it does not fetch ${url.href}.`);
            return;
        }
        const last = url.pathname.split('/').filter(Boolean).pop() || 'index';
        let name = last;
        try {
            name = decodeURIComponent(last);
        } catch (error) { /* not UTF-8: the name as the address writes it */ }
        // A redirect must not lead the fetch to another site either.
        fetch(url, { credentials: 'same-origin' })
            .then(response => !response.ok ? Promise.reject(new Error(`${response.status} ${response.statusText}`.trim()))
                : new URL(response.url).origin !== location.origin ? Promise.reject(new Error('it leads to another site'))
                : response.arrayBuffer())
            .then(buffer => take([{ path: name, bytes: new Uint8Array(buffer), date: null }], chosenAt, name),
                  error => { say(`The page could not fetch ${wanted} (${error.message}).`); });
    }

    // A run of the page starts: the list makes room for its screen until the run ends.
    // Only a run started from the list brings the focus back to it.
    function started() {
        fromList = nextFromList;
        nextFromList = false;
        list.hidden = true;
        if (fromList) document.getElementById('screen').scrollIntoView({ block: 'nearest' });
    }

    // The page's run ended: a list chosen meanwhile is shown, else the list is back, its
    // focus on the file just read.
    function ended() {
        if (waitingList) {
            const next = waitingList;
            waitingList = null;
            fromList = false;
            next();
            return;
        }
        if (items.length === 0) return;
        list.hidden = false;
        if (fromList) {
            focusItem(current);
            say(status.textContent + ' Or choose another file from the list.');
        }
        fromList = false;
    }

    list.addEventListener('keydown', event => {
        const all = [...buttons()];
        const at = all.indexOf(document.activeElement);
        if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
        const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: all.length - 1 }[event.key];
        if (to === undefined) return;
        event.preventDefault();
        focusItem(to);
    });

    if (folderInput)
        folderInput.addEventListener('change', event => {
            const files = [...folderInput.files];
            folderInput.value = '';
            choose(files, event.timeStamp);
        });

    function connect(pageCalls) {
        page = pageCalls;
        fetchNamed();
    }

    return { connect, choose, started, ended };
})();
