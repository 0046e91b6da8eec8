-- vorn-lsp for Neovim 0.7 and later: gives *.vorn, *.vlib and *.vstyle files the file types "vorn",
-- "vlib" and "vstyle" and attaches every such buffer to a vorn-lsp client, one per directory.
--
-- Load it from the command line or from init.lua:
--   nvim --cmd 'luafile /path/to/vorn-lsp/editors/nvim/vorn.lua'
--   dofile("/path/to/vorn-lsp/editors/nvim/vorn.lua")
--
-- The server is build/release/vorn-lsp of the checkout this file lies in (scripts/run builds it).
-- To start another one, set vim.g.vorn_lsp_cmd before loading this file, to a path or to a list of
-- the path and its arguments.
--
-- In every attached buffer: omnifunc (<C-x><C-o>) and tagfunc (<C-]>) ask the server, and the
-- normal-mode keys K (hover), gd (definition), gr (references) and gO (document symbols) do too.
-- Set vim.g.vorn_lsp_no_mappings = true before loading this file to keep your own keys.

local file_types = { vorn = "vorn", vlib = "vlib", vstyle = "vstyle" }

local function default_cmd()
  local source = debug.getinfo(1, "S").source
  if source:sub(1, 1) ~= "@" then
    return { "vorn-lsp" }
  end
  -- editors/nvim/vorn.lua -> the checkout's root
  local checkout = vim.fn.fnamemodify(source:sub(2), ":p:h:h:h")
  return { checkout .. "/build/release/vorn-lsp" }
end

local function server_cmd()
  local configured = vim.g.vorn_lsp_cmd
  if type(configured) == "string" then
    return { configured }
  elseif type(configured) == "table" then
    return configured
  end
  return default_cmd()
end

local comment_strings = { vorn = "// %s", vlib = "// %s", vstyle = "/* %s */" }

-- Neovim 0.7 wires none of its client's features to the usual keys and options.
local function on_attach(_, buf)
  vim.bo[buf].omnifunc = "v:lua.vim.lsp.omnifunc"
  vim.bo[buf].tagfunc = "v:lua.vim.lsp.tagfunc"
  if vim.g.vorn_lsp_no_mappings then
    return
  end
  local keys = {
    K = { vim.lsp.buf.hover, "vorn-lsp: hover" },
    gd = { vim.lsp.buf.definition, "vorn-lsp: go to definition" },
    gr = { vim.lsp.buf.references, "vorn-lsp: references" },
    gO = { vim.lsp.buf.document_symbol, "vorn-lsp: document symbols" },
  }
  for lhs, action in pairs(keys) do
    vim.keymap.set("n", lhs, action[1], { buffer = buf, desc = action[2] })
  end
end

-- The server sends this when "go to definition" has no target; Neovim drops unknown notifications.
local function drill_down_status(_, result)
  if type(result) ~= "table" or type(result.message) ~= "string" then
    return
  end
  local level = result.level == "warning" and vim.log.levels.WARN or vim.log.levels.INFO
  vim.notify(result.message, level)
end

-- On 0.7 the clients are kept here by root directory; later versions reuse them by themselves.
local clients_by_root = {}

local function attach(buf)
  vim.bo[buf].commentstring = comment_strings[vim.bo[buf].filetype]
  local name = vim.api.nvim_buf_get_name(buf)
  if name == "" then
    return
  end
  local root = vim.fn.fnamemodify(name, ":p:h")
  local config = {
    name = "vorn-lsp",
    cmd = server_cmd(),
    root_dir = root,
    -- The server counts positions in characters (code points), Neovim's default is UTF-16 units.
    offset_encoding = "utf-32",
    on_attach = on_attach,
    handlers = { ["vorn/drillDownStatus"] = drill_down_status },
  }
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = buf })
    return
  end
  local id = clients_by_root[root]
  if not id or not vim.lsp.get_client_by_id(id) then
    id = vim.lsp.start_client(config)
    if not id then
      return
    end
    clients_by_root[root] = id
  end
  vim.lsp.buf_attach_client(buf, id)
end

local group = vim.api.nvim_create_augroup("vorn_lsp", { clear = true })

-- Later versions know the extensions from vim.filetype.add. Neovim 0.7 calls an unknown file with
-- a "#" on its first line "conf", so the extensions are also set here, over that guess.
if vim.fn.has("nvim-0.8") == 1 then
  vim.filetype.add({ extension = file_types })
end

local function detect(buf)
  local extension = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ":e")
  local file_type = file_types[extension]
  if file_type and vim.bo[buf].filetype ~= file_type then
    vim.bo[buf].filetype = file_type
  end
end

vim.api.nvim_create_autocmd({ "BufNewFile", "BufRead" }, {
  group = group,
  pattern = { "*.vorn", "*.vlib", "*.vstyle" },
  callback = function(event)
    detect(event.buf)
  end,
})

vim.api.nvim_create_autocmd("FileType", {
  group = group,
  pattern = { "vorn", "vlib", "vstyle" },
  callback = function(event)
    attach(event.buf)
  end,
})

-- Buffers opened before this file was loaded.
for _, buf in ipairs(vim.api.nvim_list_bufs()) do
  if vim.api.nvim_buf_is_loaded(buf) then
    local before = vim.bo[buf].filetype
    detect(buf)
    if vim.bo[buf].filetype == before and file_types[before] == before then
      attach(buf) -- already of a vorn file type, so no FileType event follows
    end
  end
end
