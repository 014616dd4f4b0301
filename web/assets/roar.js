/*
 * The brand's little surprise. A click on the brand mark shakes it and tries a short sound
 * (not part of this program, so it stays silent offline) instead of following the link; the
 * key sequence ↑ ↑ ↓ ↓ ← → ← → b a sends a herd across the screen for a few seconds.
 */
(function () {
  'use strict';
  var SOUND = '/audio/roar.mp3';
  var SEQUENCE = ['ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'ArrowLeft', 'ArrowRight', 'b', 'a'];
  var RUNNERS = 600;
  var SHOW_MS = 6500;
  var FIGURES = ['\u{1F404}', '\u{1F416}', '\u{1F411}', '\u{1F413}', '\u{1F410}', '\u{1F40E}', '\u{1F986}', '\u{1F407}'];

  function shake(mark) {
    try {
      var audio = new Audio(SOUND);
      var played = audio.play();
      if (played && played.catch) played.catch(function () {});
    } catch (e) { /* no sound offline */ }
    mark.classList.remove('roar-shake');
    void mark.getBoundingClientRect();
    mark.classList.add('roar-shake');
  }

  document.addEventListener('click', function (ev) {
    var mark = ev.target.closest && ev.target.closest('.nav .brand-mark, .nav .brand img');
    if (!mark) return;
    ev.preventDefault();
    shake(mark);
  });
  document.addEventListener('animationend', function (ev) {
    if (ev.target.classList && ev.animationName === 'plenkShake') ev.target.classList.remove('roar-shake');
  });

  var at = 0;
  var stage = null;
  document.addEventListener('keydown', function (ev) {
    var key = ev.key && ev.key.length === 1 ? ev.key.toLowerCase() : ev.key;
    if (key === SEQUENCE[at]) at += 1;
    else at = key === SEQUENCE[0] ? 1 : 0;
    if (at < SEQUENCE.length) return;
    at = 0;
    stampede();
  });

  function stampede() {
    if (stage) return;
    stage = document.createElement('div');
    stage.className = 'roar-stage';
    stage.setAttribute('aria-hidden', 'true');
    var banner = document.createElement('div');
    banner.className = 'roar-banner';
    banner.textContent = 'The herd is out!';
    stage.appendChild(banner);
    var frag = document.createDocumentFragment();
    for (var i = 0; i < RUNNERS; i++) {
      var r = document.createElement('span');
      r.className = 'roar-runner';
      r.textContent = FIGURES[i % FIGURES.length];
      r.style.top = (Math.random() * 96).toFixed(2) + 'vh';
      r.style.animationDuration = (2.5 + Math.random() * 3.5).toFixed(2) + 's';
      r.style.animationDelay = (Math.random() * 2.5).toFixed(2) + 's';
      frag.appendChild(r);
    }
    stage.appendChild(frag);
    document.body.appendChild(stage);
    setTimeout(function () {
      stage.remove();
      stage = null;
    }, SHOW_MS);
  }
})();
