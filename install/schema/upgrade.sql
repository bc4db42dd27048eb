-- Brings a database made by an earlier installation up to the present schema. Every statement
-- may run again on a database that has it already; the same text serves SQLite and PostgreSQL.

-- The status lists read the orders of one status, or all but the closed ones.
CREATE INDEX IF NOT EXISTS rplreg_rpl_status ON rplreg (rpl_status);
