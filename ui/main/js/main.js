// The main window's entry. Feature modules that register hooks (hooks.js) are imported
// here, before start-up runs.
import './prefs-section.js';
import { boot } from './boot.js';
import './tasks.js';
import './makers.js';
import './gallery.js';
import './settings.js';
import './update.js';
import './drawer.js';
import './message-actions.js';
import './notices.js';
import './shortcuts.js';
import './conv-search.js';

boot();
