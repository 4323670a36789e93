// SPDX-License-Identifier: GPL-3.0-or-later
// The page: talvor, corvane and the beacon's sound over the cores in
// beacon_tools.js (bindings.cc). Every byte shown or offered for download
// comes from the cores; this file only reads the form, calls them and
// puts their results on the page.
'use strict';

(function () {
  const utf8 = new TextDecoder('utf-8');
  // What the programs write to their standard output (1) and error (2).
  const streams = {1: [], 2: []};
  let tools = null;

  // ---- The module: calls and their results ----

  function part(k) {
    const pointer = tools._web_part(k);
    return tools.HEAPU8.slice(pointer, pointer + tools._web_part_size(k));
  }
  const text = (bytes) => utf8.decode(bytes);
  // Words as bindings.cc takes them: each ended by a NUL, then an empty one.
  function wordList(words) {
    return words.map((w) => String(w) + '\0').join('') + '\0';
  }
  function call(name, argTypes, args) {
    streams[1].length = 0;
    streams[2].length = 0;
    return tools.ccall(name, 'number', argTypes, args);
  }

  // talvor's format names, the include file also as "include".
  const talvorFormats = [
    {format: 'inc', label: 'PIC include file'},
    {format: 'c', label: 'C header'},
    {format: 'hex', label: 'Intel HEX (AVR EEPROM)'},
    {format: 'pic16-hex', label: 'PIC16 HEX (data EEPROM)'},
    {format: 'json', label: 'JSON'},
  ];
  const corvaneFormats = [
    {format: 'listing', label: 'Listing as shown', extension: 'txt'},
    {format: 'asm', label: 'PIC assembler include', extension: 'inc'},
    {format: 'c', label: 'C header', extension: 'h'},
    {format: 'json', label: 'JSON', extension: 'json'},
  ];

  // talvor --mode MODE --format FORMAT --output - MESSAGE: the status,
  // the file's bytes and name, the note talvor writes to standard error
  // and the report's stages.
  function talvorRun(message, options = {}) {
    const mode = options.mode || 'pi4';
    const format = options.format === 'include' ? 'inc' : options.format || 'inc';
    const address = options.address === undefined ? '' : String(options.address);
    const status = call('web_talvor', ['string', 'string', 'string', 'string'],
                        [String(message), mode, format, address]);
    const bytes = part(0);
    const stages = text(part(2)).split('\x1e').filter((s) => s !== '')
        .map((s) => { const [heading, digits] = s.split('\x1f'); return {heading, digits}; });
    return {status, bytes, output: text(bytes), note: text(part(1)),
            stages, fileName: text(part(3))};
  }

  // The words of corvane --print's command line for an options object
  // named as its long options: {fref: "300", mode: "pi4", ref800: true}.
  function corvaneWords(options) {
    const words = [];
    for (const [name, value] of Object.entries(options || {})) {
      if (value === true) words.push('--' + name);
      else if (value !== false && value !== undefined && value !== null) {
        words.push('--' + name, String(value));
      }
    }
    return words;
  }

  // corvane --print --format FORMAT with the options: its status, the
  // bytes of its standard output and what it wrote to standard error.
  function corvaneRun(options, format = 'listing') {
    const words = ['--print', ...corvaneWords(options), '--format', format];
    const status = call('web_corvane_print', ['string'], [wordList(words)]);
    const bytes = new Uint8Array(streams[1]);
    return {status, bytes, output: text(bytes),
            errors: text(new Uint8Array(streams[2]))};
  }

  // The window's view of the same run: listing, warnings, marked fields
  // and the SSB carrier tuning point.
  function corvaneForm(options) {
    const status = call('web_corvane_form', ['string'],
                        [wordList(corvaneWords(options))]);
    const lines = (k) => text(part(k)).split('\n').filter((s) => s !== '');
    return {status, listing: text(part(0)), warnings: lines(1),
            marked: lines(2), ssb: text(part(3))};
  }

  // beaconbench sound with these words, writing beacon.wav: the file's
  // bytes, its samples (16-bit mono after the 44-byte header the web
  // build writes), the line saying what is in it and what else it says.
  function soundRun(words) {
    const status = call('web_sound', ['string'], [wordList(words)]);
    const wav = part(0);
    const samples = wav.length > 44
        ? new Int16Array(wav.slice(44).buffer) : new Int16Array(0);
    return {status, wav, samples, summary: text(new Uint8Array(streams[1])),
            note: text(new Uint8Array(streams[2]))};
  }

  // For scripts and tests: the same text as the programs write.
  window.beaconTools = {
    talvor(message, options) {
      const run = talvorRun(message, options);
      if (run.status !== 0) throw new Error(run.note);
      return run.output;
    },
    corvane(options, format) {
      const run = corvaneRun(options, format);
      if (run.status === 2) throw new Error(run.errors);
      return run.output;
    },
    talvorRun, corvaneRun, corvaneForm, soundRun,
  };

  // ---- Files: shown, copied, downloaded ----

  const urls = new Map();  // the object URL of each download link
  function downloadLink(link, bytes, name) {
    if (urls.has(link)) URL.revokeObjectURL(urls.get(link));
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    urls.set(link, url);
    link.href = url;
    link.download = name;
  }

  // The clipboard API where the page may use it; else (a page served
  // over plain http) the text selected and copied as a user would.
  async function copy(textToCopy, button, pre) {
    let copied = false;
    try {
      await navigator.clipboard.writeText(textToCopy);
      copied = true;
    } catch (e) {
      pre.closest('details').open = true;
      const range = document.createRange();
      range.selectNodeContents(pre);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      copied = document.execCommand('copy');
    }
    button.textContent = copied ? 'Copied' : 'Select the text and copy it';
    setTimeout(() => { button.textContent = 'Copy'; }, 1500);
  }

  // The files, one row each: its name, Copy, Download, and its text
  // shown on request.
  function showFiles(container, files) {
    container.replaceChildren();
    for (const file of files) {
      const row = document.createElement('div');
      row.className = 'file';
      row.dataset.format = file.format;
      const name = document.createElement('span');
      name.className = 'file-name';
      name.textContent = `${file.label}: ${file.name}`;
      const pre = document.createElement('pre');
      pre.tabIndex = 0;
      pre.setAttribute('aria-label', file.name);
      pre.textContent = text(file.bytes);
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Copy';
      button.setAttribute('aria-label', `Copy ${file.name}`);
      button.addEventListener('click', () => copy(text(file.bytes), button, pre));
      const link = document.createElement('a');
      link.textContent = `Download ${file.name}`;
      downloadLink(link, file.bytes, file.name);
      const details = document.createElement('details');
      const summary = document.createElement('summary');
      summary.textContent = 'Show';
      summary.setAttribute('aria-label', `Show ${file.name}`);
      details.append(summary, pre);
      row.append(name, button, link, details);
      container.append(row);
    }
  }

  // ---- talvor ----

  const talvorForm = document.getElementById('talvor-form');
  const message = document.getElementById('message');
  const talvorMode = document.getElementById('talvor-mode');

  function encode() {
    const note = document.getElementById('talvor-note');
    const stages = document.getElementById('talvor-stages');
    const files = document.getElementById('talvor-files');
    const first = talvorRun(message.value, {mode: talvorMode.value, format: 'inc'});
    note.textContent = first.note;
    note.className = first.status === 0 ? 'note' : 'note failure';
    stages.replaceChildren();
    files.replaceChildren();
    if (first.status !== 0) return;
    for (const stage of first.stages) {
      const heading = document.createElement('h3');
      heading.textContent = stage.heading;
      const pre = document.createElement('pre');
      pre.textContent = stage.digits.replace(/\r\n/g, '\n').replace(/^\n/, '');
      stages.append(heading, pre);
    }
    // The address is for the HEX files alone; one talvor refuses leaves
    // its file out and says why.
    const address = document.getElementById('address').value.trim();
    const made = [];
    for (const f of talvorFormats) {
      const run = talvorRun(message.value, {mode: talvorMode.value, format: f.format,
                                            address: f.format.includes('hex') ? address : ''});
      if (run.status === 0) {
        made.push({format: f.format, label: f.label, name: run.fileName, bytes: run.bytes});
      } else if (!note.textContent.includes(run.note)) {
        note.textContent += (note.textContent ? '\n' : '') + run.note;
        note.className = 'note failure';
      }
    }
    showFiles(files, made);
  }
  talvorForm.addEventListener('submit', (event) => {
    event.preventDefault();
    encode();
    saveState();
  });

  // ---- corvane ----

  const corvaneSheet = document.getElementById('corvane-form');
  let controls = [];  // the window's controls, from the core

  // A caption with its access key's letter underlined, as the window
  // shows it.
  function captionNodes(text, key) {
    const at = key ? text.indexOf(key) : -1;
    if (at < 0) return [text];
    const letter = document.createElement('u');
    letter.textContent = key;
    return [text.slice(0, at), letter, text.slice(at + 1)];
  }

  // The form's inputs, built from the core's table of controls: each
  // with its caption as its label, its tool tip and its access key
  // (Alt and the letter, as in the window).
  function buildCorvaneForm() {
    controls = JSON.parse(text(part(0)));
    document.getElementById('tone-legend').textContent = text(part(1));
    let caption = null;
    for (const control of controls) {
      if (control.kind === 'label' && control.option === '' && !control.hidden) {
        caption = control;
        continue;
      }
      // Of the buttons only Calculate: the page's files stand for the
      // window's copy and save buttons.
      if (!control.option && control.name !== 'Command1') {
        if (control.name === 'Text1' && control.tooltip) {
          document.getElementById('Text1').title = control.tooltip;
        }
        continue;
      }
      const row = document.createElement('div');
      row.className = 'field';
      let input;
      if (control.kind === 'button') {
        input = document.createElement('button');
        input.type = 'submit';
        input.append(...captionNodes(control.text, control.key));
        row.classList.add('actions');
      } else if (control.kind === 'combo') {
        input = document.createElement('select');
        for (const entry of control.entries) {
          const option = document.createElement('option');
          option.value = option.textContent = entry;
          input.append(option);
        }
        input.value = control.text;
        input.dataset.initial = control.text;
      } else if (control.kind === 'check') {
        input = document.createElement('input');
        input.type = 'checkbox';
        row.classList.add('check');
      } else {
        input = document.createElement('input');
        input.type = 'text';
        input.value = control.text;
        input.dataset.initial = control.text;
        input.autocomplete = 'off';
        input.spellcheck = false;
        if (control.red) {
          // Red until edited, as in the window.
          input.classList.add('initial');
          input.addEventListener('input', () => input.classList.remove('initial'),
                                 {once: true});
        }
      }
      input.id = control.name;
      input.dataset.option = control.option;
      const key = control.kind === 'check' || control.kind === 'button' ? control.key
                  : caption && caption.buddy === control.name ? caption.key : '';
      if (key) input.accessKey = key.toLowerCase();
      if (control.tooltip) input.title = control.tooltip;
      if (control.kind !== 'button') {
        const label = document.createElement('label');
        label.htmlFor = control.name;
        const owner = control.kind === 'check' ? control : caption;
        label.append(...captionNodes(owner ? owner.text : control.name,
                                     owner ? owner.key : ''));
        if (control.tooltip) {
          const hint = document.createElement('span');
          hint.className = 'visually-hidden';
          hint.id = control.name + '-tip';
          hint.textContent = control.tooltip;
          input.setAttribute('aria-describedby', hint.id);
          row.append(hint);
        }
        if (control.kind === 'check') row.append(input, label);
        else row.append(label, input);
      } else {
        row.append(input);
      }
      caption = null;
      corvaneSheet.append(row);
    }
  }

  // The form's values as corvane --print's options.
  function corvaneOptions() {
    const options = {};
    for (const input of corvaneSheet.querySelectorAll('[data-option]')) {
      const name = input.dataset.option.slice(2);
      if (!name) continue;
      options[name] = input.type === 'checkbox' ? input.checked : input.value;
    }
    return options;
  }

  function calculate() {
    const options = corvaneOptions();
    const warning = document.getElementById('Warning');
    const listing = document.getElementById('Text1');
    const files = document.getElementById('corvane-files');
    for (const input of corvaneSheet.querySelectorAll('.marked')) {
      input.classList.remove('marked');
      input.removeAttribute('aria-invalid');
    }
    const runs = corvaneFormats.map((f) => ({...f, run: corvaneRun(options, f.format)}));
    if (runs[0].run.status === 2) {
      warning.replaceChildren(runs[0].run.errors.split('\n')[0]);
      listing.value = '';
      files.replaceChildren();
      return;
    }
    const view = corvaneForm(options);
    listing.value = view.listing.replace(/\r\n/g, '\n');
    const list = document.createElement('ul');
    for (const line of view.warnings) {
      const item = document.createElement('li');
      item.textContent = line;
      list.append(item);
    }
    warning.replaceChildren(...(view.warnings.length ? [list] : []));
    for (const name of view.marked) {
      const input = document.getElementById(name);
      if (input) {
        input.classList.add('marked');
        input.setAttribute('aria-invalid', 'true');
      }
    }
    document.getElementById('ssb-row').hidden = view.ssb === '';
    document.getElementById('SSBCarrier').value = view.ssb;
    // A failed run gives only the listing's lines it wrote, and no header.
    showFiles(files, runs.filter((f) => f.run.bytes.length > 0).map((f) => ({
      format: f.format, label: f.label, name: 'dds_tuning_words.' + f.extension,
      bytes: f.run.bytes,
    })));
  }
  corvaneSheet.addEventListener('submit', (event) => {
    event.preventDefault();
    calculate();
    saveState();
  });

  // ---- The beacon's minute ----

  // beaconbench sound's words for talvor's message, corvane's submode and
  // tones and the sound's own choices.
  function soundWords() {
    const options = corvaneOptions();
    const pi4 = options.mode.trim().toUpperCase() === 'PI4';
    const words = ['--mode', pi4 ? 'pi4' : 'jt4'];
    if (!pi4) words.push('--submode', options.mode.trim());
    words.push('--ref-tone', options['ref-tone'], '--up-tone', options['up-tone'],
               '--down-tone', options['down-tone']);
    if (options.ref800) words.push('--ref800');
    const sequence = document.getElementById('sequence').checked;
    words.push(sequence ? '--sequence' : '--no-sequence');
    if (sequence) words.push('--cw', document.getElementById('cw').value);
    const snr = document.getElementById('snr').value.trim();
    const seed = document.getElementById('seed').value.trim();
    if (snr) words.push('--snr', snr);
    if (snr && seed) words.push('--seed', seed);
    words.push('--', ...message.value.split(' ').filter((w) => w !== ''));
    return words;
  }

  function makeSound() {
    const note = document.getElementById('sound-note');
    const result = document.getElementById('sound-result');
    const words = soundWords();
    const run = soundRun(words);
    document.getElementById('sound-command').textContent =
        ['beaconbench', 'sound', '--output', 'beacon.wav', ...words]
            .map((w) => (/^[\w.\/+-]+$/.test(w) ? w : `'${w.replace(/'/g, "'\\''")}'`))
            .join(' ');
    document.getElementById('sound-command-row').hidden = false;
    note.textContent = (run.summary + run.note).trim();
    note.className = run.status === 0 ? 'note' : 'note failure';
    result.hidden = run.status !== 0;
    if (run.status !== 0) return;
    const link = document.getElementById('wav-link');
    downloadLink(link, run.wav, 'beacon.wav');
    const player = document.getElementById('player');
    player.src = link.href;
    drawWaterfall(run.samples);
  }
  document.getElementById('sound-form').addEventListener('submit', (event) => {
    event.preventDefault();
    makeSound();
  });

  // The waterfall: the power of each 2048-sample stretch (a Hann window,
  // half overlapping) from 0 to 3000 Hz, in dB from the loudest, as
  // brightness. Only a picture: the sound itself is the core's.
  function drawWaterfall(samples) {
    const canvas = document.getElementById('waterfall');
    const size = 2048, hop = 1024, rate = 12000, topHz = 3000;
    const bins = Math.round(topHz * size / rate);
    const columns = Math.max(1, Math.floor((samples.length - size) / hop) + 1);
    const window = Float64Array.from({length: size},
        (_, n) => 0.5 - 0.5 * Math.cos(2 * Math.PI * n / size));
    const power = new Float64Array(columns * bins);
    const re = new Float64Array(size), im = new Float64Array(size);
    let loudest = 1e-12;
    for (let c = 0; c < columns; ++c) {
      for (let n = 0; n < size; ++n) {
        re[n] = samples[c * hop + n] * window[n];
        im[n] = 0;
      }
      fft(re, im);
      for (let b = 0; b < bins; ++b) {
        const p = re[b] * re[b] + im[b] * im[b];
        power[c * bins + b] = p;
        if (p > loudest) loudest = p;
      }
    }
    canvas.width = columns;
    canvas.height = bins;
    const context = canvas.getContext('2d');
    const image = context.createImageData(columns, bins);
    for (let c = 0; c < columns; ++c) {
      for (let b = 0; b < bins; ++b) {
        const db = 10 * Math.log10(power[c * bins + b] / loudest + 1e-12);
        const level = Math.max(0, Math.min(1, (db + 60) / 60));
        const k = ((bins - 1 - b) * columns + c) * 4;
        image.data[k] = 255 * Math.min(1, level * 1.6);
        image.data[k + 1] = 255 * level * level;
        image.data[k + 2] = 80 + 120 * level;
        image.data[k + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
    document.getElementById('waterfall-scale').textContent =
        `0 to ${topHz} Hz from bottom to top; ${(samples.length / rate).toFixed(1)} s ` +
        'from left to right; 60 dB of brightness.';
  }

  // In-place radix-2 FFT (Cooley-Tukey, decimation in time).
  function fft(re, im) {
    const n = re.length;
    for (let i = 1, j = 0; i < n; ++i) {
      let bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) {
        [re[i], re[j]] = [re[j], re[i]];
        [im[i], im[j]] = [im[j], im[i]];
      }
    }
    for (let length = 2; length <= n; length <<= 1) {
      const angle = -2 * Math.PI / length;
      for (let i = 0; i < n; i += length) {
        for (let k = 0; k < length / 2; ++k) {
          const wr = Math.cos(angle * k), wi = Math.sin(angle * k);
          const a = i + k, b = i + k + length / 2;
          const tr = re[b] * wr - im[b] * wi, ti = re[b] * wi + im[b] * wr;
          re[b] = re[a] - tr; im[b] = im[a] - ti;
          re[a] += tr; im[a] += ti;
        }
      }
    }
  }

  // ---- The address bar holds the forms ----

  function saveState() {
    const state = new URLSearchParams();
    state.set('message', message.value);
    state.set('talvor-mode', talvorMode.value);
    const address = document.getElementById('address').value.trim();
    if (address) state.set('address', address);
    for (const [name, value] of Object.entries(corvaneOptions())) {
      if (value === true) state.set(name, '1');
      else if (value !== false) state.set(name, value);
    }
    history.replaceState(null, '', '#' + state.toString());
  }

  function loadState() {
    const state = new URLSearchParams(location.hash.slice(1));
    if (state.has('message')) message.value = state.get('message');
    if (state.has('talvor-mode')) talvorMode.value = state.get('talvor-mode');
    if (state.has('address')) document.getElementById('address').value = state.get('address');
    for (const input of corvaneSheet.querySelectorAll('[data-option]')) {
      const name = input.dataset.option.slice(2);
      if (!name || !state.has(name)) continue;
      if (input.type === 'checkbox') input.checked = state.get(name) === '1';
      else input.value = state.get(name);
      if (input.value !== input.dataset.initial) input.classList.remove('initial');
    }
  }

  // ---- Start ----

  // In a promise, so that a module that cannot even start (no
  // WebAssembly, beacon_tools.js missing) is said on the page too.
  new Promise((resolve) => resolve(createBeaconTools({
    preRun: [(module) => {
      module.FS.init(() => null, (c) => { if (c !== null) streams[1].push(c); },
                     (c) => { if (c !== null) streams[2].push(c); });
    }],
  }))).then((module) => {
    tools = module;
    call('web_corvane_controls', [], []);
    buildCorvaneForm();
    loadState();
    encode();
    calculate();
    document.getElementById('loading').remove();
    document.documentElement.dataset.ready = 'true';
  }).catch((error) => {
    const loading = document.getElementById('loading');
    loading.textContent = `The tools could not start in this browser: ${error}`;
    loading.className = 'failure';
  });
})();
